import { ClipboardCopy, FileDown, LifeBuoy, RefreshCw } from "lucide-preact";
import { GuidePanel, plainButton, primaryButton } from "../components/GuidePanel";
import { MetricCard } from "../components/MetricCard";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { useTimedStatus } from "../shared/useTimedStatus";
import type { NavigationId } from "../shell/navigation";
import { logUpdatedText } from "./logs/systemLogs";
import { RuntimeSignals } from "./support/RuntimeSignals";
import { SupportDestinations } from "./support/SupportDestinations";
import { NO_SUBMISSIONS, buildSupportSnapshotText, signalArea } from "./support/support";
import { quietly, saveAndReveal } from "./support/supportExports";
import { useSupportOverview } from "./support/useSupportOverview";

export default function SupportHubScreen({
  onNavigate,
}: {
  onNavigate?: (id: NavigationId) => void;
}) {
  const support = useSupportOverview();
  const { overview, auditRows, signals, feedbackCount, latestFeedback, refreshing, refresh } =
    support;
  const [status, showStatus] = useTimedStatus();

  const updated = logUpdatedText(overview?.updated_at);
  const snapshotText = () =>
    buildSupportSnapshotText({
      generated: new Date().toLocaleString(),
      snapshot: support.snapshot,
      overview,
      updated,
      auditRows,
      feedbackCount,
      latestFeedback,
      signals,
    });
  const copySnapshot = async () => {
    try {
      await navigator.clipboard.writeText(snapshotText());
      showStatus("Support snapshot copied.", 2200);
    } catch {
      showStatus("Copy failed. Please allow clipboard permissions.", 2200);
    }
  };
  const newest = signals[0];
  const signalSummary = newest
    ? `${newest.level.toUpperCase()} · ${signalArea(newest)}`
    : "No recent warning or error lines";
  const lane =
    latestFeedback === NO_SUBMISSIONS ? NO_SUBMISSIONS : latestFeedback.replace(/_/g, " ");

  return (
    <PageShell>
      <div data-screen="SupportHubScreen" class="space-y-6">
        <PageHeader
          title="Support Center"
          subtitle="Use the right support surface for operator actions, runtime diagnostics, and product requests."
          icon={<LifeBuoy size={22} />}
          actions={
            <>
              <button type="button" class={plainButton} onClick={refresh} disabled={refreshing}>
                <RefreshCw size={16} class={refreshing ? "animate-spin" : ""} /> Refresh
              </button>
              <button type="button" class={plainButton} onClick={copySnapshot}>
                <ClipboardCopy size={16} /> Copy Snapshot
              </button>
              <button
                type="button"
                class={primaryButton}
                onClick={quietly("Export Snapshot", () =>
                  saveAndReveal(snapshotText(), "vdn-support-snapshot.txt"),
                )}
              >
                <FileDown size={16} /> Export Snapshot
              </button>
            </>
          }
        />
        {status && (
          <div
            role="status"
            data-testid="support-status"
            class="rounded-xl bg-emerald-50 px-4 py-3 text-sm text-emerald-800 dark:bg-emerald-500/10 dark:text-emerald-300"
          >
            {status}
          </div>
        )}
        {support.auditNotice && (
          <div
            role="alert"
            class="rounded-xl bg-amber-50 px-4 py-3 text-sm text-amber-800 dark:bg-amber-500/10 dark:text-amber-300"
          >
            {support.auditNotice}
          </div>
        )}
        <div class="grid gap-4 md:grid-cols-3">
          <MetricCard
            label="Audit Rows"
            value={auditRows}
            hint="Most recent operator events available from the local audit store."
          />
          <MetricCard
            label="System Log Errors"
            value={overview?.error_lines ?? 0}
            hint={`${signalSummary} · Updated ${updated}`}
          />
          <MetricCard
            label="Feedback Records"
            value={feedbackCount}
            hint={`Latest local status: ${latestFeedback}`}
          />
        </div>
        <GuidePanel
          columns={[
            [
              "Investigation Flow",
              "Start with System Logs for runtime failures, then use Audit Log to confirm the operator action trail.",
            ],
            [
              "Product Loop",
              "Use Feedback only for product gaps or workflow friction that should be tracked beyond one machine.",
            ],
            ["Latest Local Status", `Feedback lane: ${lane}. Log file updated: ${updated}.`],
          ]}
        />
        <SupportDestinations onNavigate={onNavigate} />
        <RuntimeSignals signals={signals} onNavigate={onNavigate} />
      </div>
    </PageShell>
  );
}
