import { History, RefreshCw } from "lucide-preact";
import { GuidePanel, plainButton } from "../components/GuidePanel";
import { MetricCard } from "../components/MetricCard";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { useCurrency } from "../shared/useCurrency";
import { DeleteRunDialog, ExportRunDialog } from "./history/HistoryDialogs";
import { RunDetails } from "./history/RunDetails";
import { RunList } from "./history/RunList";
import { useAuditExport, useRunDelete } from "./history/useRunActions";
import { useRunSelection } from "./history/useRunSelection";
import { useScanHistory } from "./history/useScanHistory";

/** The stored scan runs: the list, one run in detail, its audit report and its deletion. */
export default function HistoryScreen() {
  const { format } = useCurrency();
  const history = useScanHistory();
  const selection = useRunSelection(history.parsed);
  const audit = useAuditExport(format);
  const removal = useRunDelete((id) => {
    history.forget(id);
    if (selection.selectedId === id) selection.close();
  });
  const { runs } = history;
  const { selected } = selection;

  if (history.loading) {
    return (
      <PageShell>
        <div data-screen="HistoryScreen" class="py-20 text-center text-slate-500">
          Loading history...
        </div>
      </PageShell>
    );
  }

  return (
    <PageShell maxWidthClassName="max-w-none">
      <div data-screen="HistoryScreen" class="space-y-6">
        <PageHeader
          title="Scan History"
          subtitle="Review prior scans, reopen packaged findings, and export handoff reports from past runs."
          icon={<History size={22} />}
          actions={
            <button
              type="button"
              class={plainButton}
              title="Refresh History"
              onClick={history.load}
            >
              <RefreshCw size={16} /> Refresh
            </button>
          }
        />
        {audit.exportError && (
          <p role="alert" class="text-sm text-rose-600">
            {audit.exportError}
          </p>
        )}
        {removal.deleteError && (
          <p role="alert" class="text-sm text-rose-600">
            {removal.deleteError}
          </p>
        )}
        <GuidePanel
          columns={[
            [
              "Use This For",
              "Reopen previous scans, compare historical runs, and export dated review packs for responsible teams.",
            ],
            [
              "Current Slice",
              `${runs.length} stored runs. ${selected ? `Selected run has ${selected.findings.length} findings across ${selected.accounts.length} accounts.` : "No run selected yet."}`,
            ],
            [
              "Operator Workflow",
              "Choose a run from the left, inspect detailed findings on the right, then export the packaged PDF when a dated handoff is needed.",
            ],
          ]}
        />
        <div class="grid gap-4 md:grid-cols-3">
          <MetricCard
            label="Stored Runs"
            value={runs.length}
            hint="Historical scans currently available on this machine."
          />
          <MetricCard
            label="Historical Savings"
            value={format(history.historicalSavings)}
            hint="Sum of potential monthly savings across all stored runs."
          />
          <MetricCard
            label="Selected Run"
            value={selected ? selected.findings.length : 0}
            hint={
              selected
                ? `${selected.accounts.length} scanned accounts in the selected run.`
                : "Pick a run to inspect details."
            }
          />
        </div>
        <div class="grid gap-6 lg:grid-cols-[22rem_1fr]">
          <aside class={`${selected ? "hidden lg:block" : ""}`}>
            <RunList
              runs={history.parsed}
              selectedId={selection.selectedId}
              format={format}
              onSelect={selection.select}
              onDelete={removal.ask}
            />
          </aside>
          <main class={`${selected ? "" : "hidden lg:block"}`}>
            {!selected ? (
              <div class="rounded-2xl border border-dashed border-slate-300 p-10 text-center dark:border-slate-700">
                <div class="font-semibold">Select a scan record</div>
                <p class="mt-1 text-sm text-slate-500">
                  Click on any history item from the list to view its details and export reports.
                </p>
              </div>
            ) : (
              <RunDetails
                run={selected}
                prior={selection.prior}
                coverage={selection.coverage}
                coverageLoading={selection.coverageLoading}
                format={format}
                onExport={() => audit.open(selected)}
                onClose={selection.close}
              />
            )}
          </main>
        </div>
        <DeleteRunDialog
          isOpen={removal.deleteRun !== null}
          deleting={removal.deleting}
          error={removal.deleteError}
          onCancel={removal.cancel}
          onDelete={removal.runDelete}
        />
        <ExportRunDialog
          isOpen={audit.exportRun !== null}
          exporting={audit.exporting}
          checklist={audit.checklist}
          error={audit.exportError}
          onChecklist={audit.setChecklist}
          onCancel={audit.cancel}
          onExport={audit.runExport}
        />
      </div>
    </PageShell>
  );
}
