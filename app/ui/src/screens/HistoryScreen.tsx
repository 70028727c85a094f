import {
  ArrowLeft,
  CheckCircle,
  FileText,
  History,
  RefreshCw,
  Trash2,
  X,
  XCircle,
} from "lucide-preact";
import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import { errorText } from "../bridge/ipc";
import { getProviderRulesConfig } from "../bridge/commands/accounts";
import { deleteScanHistory, getScanHistory } from "../bridge/commands/scan";
import { CheckFailuresSummary } from "../components/CheckFailuresSummary";
import { GuidePanel, plainButton, primaryButton } from "../components/GuidePanel";
import { MetricCard } from "../components/MetricCard";
import { Modal } from "../components/Modal";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import {
  ESG_DISCLAIMER_TEXT,
  ESG_METHODOLOGY_TEXT,
  estimateFindingCo2e,
  formatCo2eKg,
  formatCo2eTonnes,
  summarizeFindingsCo2e,
} from "../shared/esg";
import { revealExport, saveBlobExport } from "../shared/fileExport";
import { useCurrency } from "../shared/useCurrency";
import {
  coverageRows,
  formatRunTime,
  parseRun,
  providerShift,
  runDate,
  runDeltas,
  signedMoney,
  signedNumber,
  statusFails,
  type Check,
  type CoverageRow,
  type ParsedRun,
  type ScanHistoryItem,
} from "./history/history";

const EXPORT_ERROR_MS = 6000;

const checksOf = async (provider: string): Promise<Check[]> => {
  const rules = await getProviderRulesConfig(provider);
  return (rules ?? []).map((rule) => ({
    id: String(rule.id ?? "").trim(),
    name: String(rule.name ?? "").trim(),
  }));
};

function Tile({ label, children }: { label: string; children: preact.ComponentChildren }) {
  return (
    <div class="rounded-xl border border-slate-200 p-3 dark:border-slate-700">
      <div class="text-xs font-semibold tracking-wider text-slate-500 uppercase">{label}</div>
      <div class="mt-1 font-semibold tabular-nums">{children}</div>
    </div>
  );
}

export default function HistoryScreen() {
  const { format } = useCurrency();
  const [runs, setRuns] = useState<ScanHistoryItem[]>([]);
  const [loading, setLoading] = useState(true);
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const [coverage, setCoverage] = useState<CoverageRow[]>([]);
  const [coverageLoading, setCoverageLoading] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [exportRun, setExportRun] = useState<ParsedRun | null>(null);
  const [checklist, setChecklist] = useState(true);
  const [deleteRun, setDeleteRun] = useState<ScanHistoryItem | null>(null);
  const [deleting, setDeleting] = useState(false);
  const [exportError, setExportError] = useState("");
  const [deleteError, setDeleteError] = useState("");
  const selectedRef = useRef<number | null>(null);
  const errorTimer = useRef<ReturnType<typeof setTimeout>>();

  const load = useCallback(async () => {
    setLoading(true);
    try {
      setRuns((await getScanHistory()) ?? []);
    } catch (error) {
      console.warn("Failed to load scan history:", error);
    } finally {
      setLoading(false);
    }
  }, []);
  useEffect(() => {
    load();
    return () => clearTimeout(errorTimer.current);
  }, [load]);

  const parsed = useMemo(() => runs.map(parseRun), [runs]);
  const index = parsed.findIndex((run) => run.item.id === selectedId);
  const selected = index >= 0 ? parsed[index] : null;
  const prior = index >= 0 ? (parsed[index + 1] ?? null) : null;
  const deltas = selected ? runDeltas(selected, prior) : null;
  const shifts = selected ? providerShift(selected.findings, prior?.findings ?? null) : [];
  const co2e = selected ? summarizeFindingsCo2e(selected.findings) : null;
  const historicalSavings = runs.reduce((sum, run) => sum + (Number(run.total_waste) || 0), 0);

  const select = (run: ParsedRun) => {
    setSelectedId(run.item.id);
    selectedRef.current = run.item.id;
    setCoverage([]);
    setCoverageLoading(true);
    coverageRows(run.findings, run.accounts, checksOf)
      .then((rows) => {
        if (selectedRef.current === run.item.id) setCoverage(rows);
      })
      .catch(() => selectedRef.current === run.item.id && setCoverage([]))
      .finally(() => selectedRef.current === run.item.id && setCoverageLoading(false));
  };
  const closeDetails = () => {
    setSelectedId(null);
    selectedRef.current = null;
  };

  const showExportError = (text: string) => {
    setExportError(text);
    clearTimeout(errorTimer.current);
    errorTimer.current = setTimeout(() => setExportError(""), EXPORT_ERROR_MS);
  };
  const runExport = async () => {
    if (!exportRun) return;
    setExporting(true);
    try {
      const rows = await coverageRows(exportRun.findings, exportRun.accounts, checksOf);
      const { buildAuditReportPdf } = await import("./history/historyPdf");
      const file = await buildAuditReportPdf(exportRun, rows, checklist, format);
      const path = await saveBlobExport(
        file,
        `audit_report_${runDate(exportRun.item.scanned_at)}.pdf`,
      );
      if (!path) throw new Error("PDF exported, but no local path was returned.");
      await revealExport(path);
      setExportRun(null);
    } catch (error) {
      showExportError(`PDF export failed: ${errorText(error)}`);
    } finally {
      setExporting(false);
    }
  };
  const runDelete = async () => {
    if (!deleteRun) return;
    setDeleting(true);
    try {
      await deleteScanHistory(deleteRun.id);
      setRuns((list) => list.filter((run) => run.id !== deleteRun.id));
      if (selectedId === deleteRun.id) closeDetails();
      setDeleteRun(null);
    } catch (error) {
      setDeleteError(`Failed to delete: ${errorText(error)}`);
    } finally {
      setDeleting(false);
    }
  };

  if (loading) {
    return (
      <PageShell>
        <div data-screen="HistoryScreen" class="py-20 text-center text-slate-500">
          Loading history...
        </div>
      </PageShell>
    );
  }

  const amount = (value: number, suffix = "") => `${format(value)}${suffix}`;
  const wasteTone = (value: number) => (value > 0 ? "text-rose-600" : "");

  return (
    <PageShell maxWidthClassName="max-w-none">
      <div data-screen="HistoryScreen" class="space-y-6">
        <PageHeader
          title="Scan History"
          subtitle="Review prior scans, reopen packaged findings, and export handoff reports from past runs."
          icon={<History size={22} />}
          actions={
            <button type="button" class={plainButton} title="Refresh History" onClick={load}>
              <RefreshCw size={16} /> Refresh
            </button>
          }
        />
        {exportError && (
          <p role="alert" class="text-sm text-rose-600">
            {exportError}
          </p>
        )}
        {deleteError && (
          <p role="alert" class="text-sm text-rose-600">
            {deleteError}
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
            value={format(historicalSavings)}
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
            {runs.length === 0 ? (
              <p class="rounded-xl border border-dashed border-slate-300 p-6 text-center text-sm text-slate-500 dark:border-slate-700">
                No history found.
              </p>
            ) : (
              <ul class="space-y-2" data-testid="history-list">
                {parsed.map((run) => (
                  <li
                    key={run.item.id}
                    data-run-id={run.item.id}
                    class={`flex items-start justify-between gap-2 rounded-xl border p-3 ${run.item.id === selectedId ? "border-indigo-500 bg-indigo-50 dark:bg-indigo-500/10" : "border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900"}`}
                  >
                    <button
                      type="button"
                      class="flex-1 text-left"
                      aria-pressed={run.item.id === selectedId}
                      onClick={() => select(run)}
                    >
                      <div class="font-mono text-sm">{formatRunTime(run.item.scanned_at)}</div>
                      <div class="text-xs text-slate-500">{run.item.resource_count} items</div>
                      <div class="font-semibold text-emerald-600">
                        {format(run.item.total_waste)}
                      </div>
                    </button>
                    <button
                      type="button"
                      title="Delete Record"
                      aria-label="Delete Record"
                      class="rounded p-1 text-slate-400 hover:text-rose-600"
                      onClick={() => {
                        setDeleteError("");
                        setDeleteRun(run.item);
                      }}
                    >
                      <Trash2 size={16} />
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </aside>
          <main class={`${selected ? "" : "hidden lg:block"}`}>
            {!selected || !co2e ? (
              <div class="rounded-2xl border border-dashed border-slate-300 p-10 text-center dark:border-slate-700">
                <div class="font-semibold">Select a scan record</div>
                <p class="mt-1 text-sm text-slate-500">
                  Click on any history item from the list to view its details and export reports.
                </p>
              </div>
            ) : (
              <div
                class="space-y-5 rounded-2xl border border-slate-200 bg-white p-5 dark:border-slate-800 dark:bg-slate-900"
                data-testid="run-details"
              >
                <div class="flex flex-wrap items-center justify-between gap-2">
                  <div class="flex items-center gap-2">
                    <button
                      type="button"
                      aria-label="Back"
                      class="rounded p-1 lg:hidden"
                      onClick={closeDetails}
                    >
                      <ArrowLeft size={16} />
                    </button>
                    <div>
                      <h2 class="font-semibold text-slate-900 dark:text-white">Scan Details</h2>
                      <div class="font-mono text-xs text-slate-500">
                        {formatRunTime(selected.item.scanned_at)}
                      </div>
                    </div>
                  </div>
                  <div class="flex gap-2">
                    <button
                      type="button"
                      class={primaryButton}
                      onClick={() => {
                        setChecklist(true);
                        setExportRun(selected);
                      }}
                    >
                      <FileText size={16} /> Export PDF
                    </button>
                    <button
                      type="button"
                      aria-label="Close details"
                      class={plainButton}
                      onClick={closeDetails}
                    >
                      <X size={16} />
                    </button>
                  </div>
                </div>
                <div class="grid gap-3 md:grid-cols-4">
                  <Tile label="Potential Savings">{amount(selected.item.total_waste, "/mo")}</Tile>
                  <Tile label="Estimated CO2e Reduction">
                    {formatCo2eKg(co2e.totalMonthlyCo2eKg)}/mo
                  </Tile>
                  <Tile label="Issues Found">{selected.item.resource_count}</Tile>
                  <Tile label="Accounts Scanned">{selected.accounts.length}</Tile>
                </div>
                <CheckFailuresSummary failures={selected.item.check_failures ?? []} />
                <p class="text-xs text-slate-500">
                  Estimated annual impact: {formatCo2eTonnes(co2e.totalAnnualCo2eKg)}.{" "}
                  {ESG_METHODOLOGY_TEXT} {ESG_DISCLAIMER_TEXT}
                </p>
                <section class="space-y-1 text-sm" data-testid="run-summary">
                  <h3 class="font-semibold">Run Summary</h3>
                  <p>
                    {selected.findings.length
                      ? `${selected.findings.length} findings worth about ${format(selected.item.total_waste)}/month were identified in this run.`
                      : "This run completed without recorded findings."}
                  </p>
                  <p>
                    {shifts.length
                      ? `${shifts[0].provider} moved most versus the prior run, with a change of ${signedMoney(shifts[0].delta, format)}.`
                      : "No prior-run comparison is available yet for provider-level movement."}
                  </p>
                  <p>
                    Recommended next step: export the packaged PDF if this run needs owner handoff,
                    or compare the detailed findings below before closing the review.
                  </p>
                </section>
                <section data-testid="comparison">
                  <h3 class="font-semibold">Comparison Versus Prior Stored Run</h3>
                  <p class="text-xs text-slate-500">
                    Quick change summary against the next older scan stored on this machine.
                  </p>
                  <div class="mt-1 text-xs text-slate-500">
                    {prior ? formatRunTime(prior.item.scanned_at) : "No prior run"}
                  </div>
                  <div class="mt-2 grid gap-3 md:grid-cols-3">
                    <Tile label="Potential Waste">
                      {deltas ? (
                        <span class={wasteTone(deltas.waste)}>
                          {signedMoney(deltas.waste, format)}
                        </span>
                      ) : (
                        "No prior run"
                      )}
                    </Tile>
                    <Tile label="Findings">
                      {deltas ? (
                        <span class={wasteTone(deltas.findings)}>
                          {signedNumber(deltas.findings)}
                        </span>
                      ) : (
                        "No prior run"
                      )}
                    </Tile>
                    <Tile label="Accounts">
                      {deltas ? (
                        <span class={deltas.accounts > 0 ? "text-indigo-600" : ""}>
                          {signedNumber(deltas.accounts)}
                        </span>
                      ) : (
                        "No prior run"
                      )}
                    </Tile>
                  </div>
                </section>
                <section data-testid="provider-shift">
                  <h3 class="font-semibold">Provider Shift Summary</h3>
                  <p class="text-xs text-slate-500">
                    Largest provider-level waste changes versus the previous stored run.
                  </p>
                  {shifts.length === 0 ? (
                    <p class="mt-2 text-sm text-slate-500">
                      No provider comparison is available yet.
                    </p>
                  ) : (
                    <div class="mt-2 grid gap-3 md:grid-cols-2">
                      {shifts.map((shift) => (
                        <div
                          key={shift.provider}
                          class="rounded-xl border border-slate-200 p-3 text-sm dark:border-slate-700"
                        >
                          <div class="font-semibold">{shift.provider}</div>
                          <div class={shift.delta > 0 ? "text-rose-600" : "text-emerald-600"}>
                            {signedMoney(shift.delta, format)}
                          </div>
                          <div class="text-xs text-slate-500">
                            Current {format(shift.current)} vs prior {format(shift.prior)}
                          </div>
                        </div>
                      ))}
                    </div>
                  )}
                </section>
                <section data-testid="coverage-report">
                  <h3 class="font-semibold">Coverage Report</h3>
                  {coverageLoading ? (
                    <p class="text-sm text-slate-500">Loading coverage checks...</p>
                  ) : coverage.length === 0 ? (
                    <p class="text-sm text-slate-500">
                      No coverage checks available for this scan record.
                    </p>
                  ) : (
                    <div class="mt-2 grid gap-3 md:grid-cols-2">
                      {[...new Set(coverage.map((row) => row[0]))].map((provider) => (
                        <div
                          key={provider}
                          data-coverage-provider={provider}
                          class="rounded-xl border border-slate-200 p-3 text-sm dark:border-slate-700"
                        >
                          <div class="font-semibold">{provider || "Unknown Provider"} Checks</div>
                          <ul class="mt-1 space-y-1">
                            {coverage
                              .filter((row) => row[0] === provider)
                              .map(([, check, status], i) => {
                                const fails = statusFails(status);
                                return (
                                  <li key={i} class="flex items-center justify-between gap-2">
                                    <span>{check || "Unknown Check"}</span>
                                    <span
                                      class={`inline-flex items-center gap-1 ${fails ? "text-rose-600" : "text-emerald-600"}`}
                                    >
                                      {fails ? <XCircle size={14} /> : <CheckCircle size={14} />}
                                      {status || "Clean"}
                                    </span>
                                  </li>
                                );
                              })}
                          </ul>
                        </div>
                      ))}
                    </div>
                  )}
                </section>
                <section>
                  <h3 class="font-semibold">Identified Waste</h3>
                  {selected.findings.length === 0 ? (
                    <div class="py-6 text-center">
                      <div class="font-semibold text-emerald-600">Clean Bill of Health</div>
                      <p class="text-sm text-slate-500">
                        No wasted resources were identified in this scan.
                      </p>
                    </div>
                  ) : (
                    <div class="mt-2 overflow-x-auto">
                      <table class="w-full text-sm" data-testid="run-findings">
                        <thead class="text-left text-xs text-slate-500 uppercase">
                          <tr>
                            {["ID", "Provider", "Type", "Details", "Cost", "Est. CO2e/mo"].map(
                              (h) => (
                                <th key={h} class="px-2 py-2">
                                  {h}
                                </th>
                              ),
                            )}
                          </tr>
                        </thead>
                        <tbody>
                          {selected.findings.map((finding, i) => (
                            <tr key={i} class="border-t border-slate-100 dark:border-slate-800">
                              <td class="px-2 py-2 font-mono text-xs">{finding.id}</td>
                              <td class="px-2 py-2">
                                <span
                                  class={`rounded px-2 py-0.5 text-xs font-semibold ${finding.provider === "AWS" ? "bg-orange-100 text-orange-700" : finding.provider === "Azure" ? "bg-blue-100 text-blue-700" : "bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-300"}`}
                                >
                                  {finding.provider}
                                </span>
                              </td>
                              <td class="px-2 py-2">{finding.resource_type}</td>
                              <td
                                class="max-w-[24rem] truncate px-2 py-2"
                                title={finding.details ?? ""}
                              >
                                {finding.details}
                              </td>
                              <td class="px-2 py-2 tabular-nums">
                                {format(Number(finding.estimated_monthly_cost) || 0)}
                              </td>
                              <td class="px-2 py-2 tabular-nums">
                                {formatCo2eKg(estimateFindingCo2e(finding).monthlyCo2eKg)}
                              </td>
                            </tr>
                          ))}
                        </tbody>
                      </table>
                    </div>
                  )}
                </section>
              </div>
            )}
          </main>
        </div>
        <Modal
          isOpen={deleteRun !== null}
          onClose={() => !deleting && setDeleteRun(null)}
          title="Delete History Record"
          footer={
            <>
              <button
                type="button"
                class={plainButton}
                disabled={deleting}
                onClick={() => setDeleteRun(null)}
              >
                Cancel
              </button>
              <button
                type="button"
                class={`${primaryButton} bg-rose-600 hover:bg-rose-700`}
                disabled={deleting}
                onClick={runDelete}
              >
                {deleting ? "Deleting..." : "Delete"}
              </button>
            </>
          }
        >
          <p class="text-sm">
            Delete this history record from local storage? This cannot be undone.
          </p>
          {deleteError && <p class="mt-2 text-sm text-rose-600">{deleteError}</p>}
        </Modal>
        <Modal
          isOpen={exportRun !== null}
          onClose={() => !exporting && setExportRun(null)}
          title="Export PDF Options"
          footer={
            <>
              <button
                type="button"
                class={plainButton}
                disabled={exporting}
                onClick={() => setExportRun(null)}
              >
                Cancel
              </button>
              <button type="button" class={primaryButton} disabled={exporting} onClick={runExport}>
                {exporting ? "Exporting..." : "Export PDF"}
              </button>
            </>
          }
        >
          <label class="flex items-center gap-2 text-sm">
            <input
              type="checkbox"
              checked={checklist}
              onChange={(event) => setChecklist((event.target as HTMLInputElement).checked)}
            />
            Add checklist columns
          </label>
          {exportError && <p class="mt-2 text-sm text-rose-600">{exportError}</p>}
        </Modal>
      </div>
    </PageShell>
  );
}
