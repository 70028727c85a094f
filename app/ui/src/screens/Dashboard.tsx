import { Activity, FlaskConical, Play } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { listAwsProfiles, listCloudProfiles } from "../bridge/commands/accounts";
import { LatestCheckFailures } from "../components/LatestCheckFailures";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { useCurrency } from "../shared/useCurrency";
import { sameNotice, useTimedMessage, type Notice } from "../shared/useTimedMessage";
import { AnalystCard } from "./dashboard/AnalystCard";
import { Explainer } from "./dashboard/cards";
import {
  CostBreakdownChart,
  CumulativeSavingsChart,
  FailureMixChart,
  GovernanceTrendChart,
  HealthTrendChart,
} from "./dashboard/DashboardCharts";
import {
  CleanBillDialog,
  ConfirmationDialog,
  dashboardButton as button,
  NoAccountsDialog,
  useConfirmation,
} from "./dashboard/DashboardDialogs";
import type { Navigate } from "./dashboard/navigate";
import { ScanWizard } from "./dashboard/ScanWizard";
import { SnapshotCards } from "./dashboard/SnapshotCards";
import { TotalsCards } from "./dashboard/TotalsCards";
import { listLength, useDashboardData } from "./dashboard/useDashboardData";
import { useDemoMode } from "./dashboard/useDemoMode";
import { WorkflowPanel } from "./dashboard/WorkflowPanel";
import type { EnrichedFinding } from "../bridge/commands/scan";

const windows = [7, 30, 90] as const;

/** The performance mark set once, after the dashboard's first frame has been painted. */
export const dashboardPaintMark = "veydrin-dashboard-first-paint";

/**
 * Sets the paint mark (once) after the next frame, then calls `then`. The frame callback runs
 * before the paint; the task after it runs once the frame is out.
 */
function markFirstPaint(then: () => void) {
  requestAnimationFrame(() =>
    setTimeout(() => {
      if (performance.getEntriesByName(dashboardPaintMark).length === 0) {
        performance.mark(dashboardPaintMark);
      }
      then();
    }, 0),
  );
}

/** The operating view: totals, workflow, charts and snapshots, and where scans start. */
export default function Dashboard({ onNavigate }: { onNavigate: Navigate }) {
  const { format, currency, currentRate } = useCurrency();
  const data = useDashboardData();
  const [notice, showNotice] = useTimedMessage<Notice>(sameNotice);
  const demo = useDemoMode(showNotice);
  const confirmation = useConfirmation();
  const [wizardOpen, setWizardOpen] = useState(false);
  const [noAccountsOpen, setNoAccountsOpen] = useState(false);
  const [cleanBillOpen, setCleanBillOpen] = useState(false);
  // The charts and snapshot cards lie below the first screen: they are drawn after the first
  // frame, so that the first frame styles, lays out and paints only what the window shows.
  const [belowFoldShown, setBelowFoldShown] = useState(false);
  const { demoMode, hasSnapshot, wizardDemo } = demo;

  useEffect(() => {
    markFirstPaint(() => setBelowFoldShown(true));
    data.reload(demoMode, 30);
  }, []);

  const startCloudScan = async () => {
    try {
      const accounts = await listCloudProfiles();
      const profiles = await listAwsProfiles();
      if (listLength(accounts) === 0 && listLength(profiles) === 0) {
        setNoAccountsOpen(true);
        return;
      }
    } catch (error) {
      console.error("Failed to check accounts", error);
    }
    demo.leaveDemo();
    setWizardOpen(true);
  };

  const tryDemo = async () => {
    if (!demoMode) {
      if (!(await demo.enterDemo())) return;
      data.reload(true);
    }
    demo.setWizardDemo(true);
    setWizardOpen(true);
  };

  // Runs also when the scan ends after the user has left the dashboard: the shell's navigate
  // outlives this screen, and updates of an unmounted screen are dropped.
  const onScanComplete = async (findings: EnrichedFinding[]) => {
    setWizardOpen(false);
    if (!wizardDemo) demo.dropSnapshot();
    data.reload(wizardDemo);
    if (findings.length === 0) setCleanBillOpen(true);
    else onNavigate("scan_results");
  };

  const exitDemo = () =>
    confirmation.ask({
      title: "Exit Demo Mode",
      body: "Restore your pre-demo scan state and exit demo mode?",
      confirmText: "Restore",
      tone: "indigo",
      action: async () => {
        if (await demo.restoreSnapshot()) data.reload(false);
      },
    });

  const resetData = () =>
    confirmation.ask({
      title: "Reset Scan Data",
      body: "Clear all scan results? This cannot be undone.",
      confirmText: "Clear Data",
      tone: "rose",
      action: async () => {
        if (await demo.clearData()) data.reload(false);
      },
    });

  const restoring = demoMode && hasSnapshot;
  const { insights, windowDays } = data;

  return (
    <PageShell>
      <div data-screen="Dashboard" class="space-y-8">
        <PageHeader
          title="Dashboard"
          subtitle="Operating view across latest scan results, governance posture, and monitor signals."
          icon={<Activity size={22} />}
          actions={
            <>
              <div
                class="flex rounded-lg border border-slate-200 p-0.5 dark:border-slate-700"
                role="group"
                aria-label="Insight window"
              >
                {windows.map((days) => (
                  <button
                    type="button"
                    key={days}
                    aria-pressed={windowDays === days}
                    onClick={() => data.chooseWindow(demoMode, days)}
                    class={`rounded-md px-2.5 py-1.5 text-xs font-semibold ${windowDays === days ? "bg-indigo-600 text-white" : "text-slate-600 dark:text-slate-300"}`}
                  >
                    {days} Days
                  </button>
                ))}
              </div>
              <button
                type="button"
                onClick={restoring ? exitDemo : resetData}
                class={`${button} border border-slate-300 text-slate-700 hover:bg-slate-100 dark:border-slate-700 dark:text-slate-200 dark:hover:bg-slate-800`}
              >
                {restoring ? "Exit Demo (Restore)" : "Reset Data"}
              </button>
              <button
                type="button"
                onClick={tryDemo}
                class={`${button} bg-emerald-700 text-white hover:bg-emerald-800`}
              >
                <FlaskConical size={16} /> Try Demo
              </button>
              <button
                type="button"
                onClick={startCloudScan}
                class={`${button} bg-indigo-600 text-white hover:bg-indigo-700`}
              >
                <Play size={16} /> Start Cloud Scan
              </button>
            </>
          }
        />

        <div class="grid gap-4 rounded-2xl border border-slate-200 bg-white p-5 text-sm md:grid-cols-3 dark:border-slate-800 dark:bg-slate-900">
          <Explainer title="What This Page Does">
            Summarize the current operating picture before you drill into findings, inventory,
            governance, or runtime health.
          </Explainer>
          <Explainer title="Recommended Flow">
            Start a scan, review scan results, package exports for owners, then validate execution
            quality in Governance and Health Metrics.
          </Explainer>
          <Explainer title="Current Mode">
            {demoMode ? "Demo mode is active." : "Live local state is active."} Insight window:{" "}
            {windowDays} days.
          </Explainer>
        </div>

        {demoMode && (
          <div
            data-testid="demo-badge"
            class="inline-block rounded-full bg-amber-100 px-3 py-1 text-xs font-semibold text-amber-800 dark:bg-amber-500/15 dark:text-amber-300"
          >
            Demo mode active{hasSnapshot ? " · Reset will restore your previous state." : "."}
          </div>
        )}

        {notice && (
          <div
            role="status"
            data-testid="dashboard-notice"
            class={`rounded-xl px-4 py-3 text-sm font-medium ${notice.kind === "success" ? "bg-emerald-50 text-emerald-800 dark:bg-emerald-500/10 dark:text-emerald-300" : "bg-rose-50 text-rose-800 dark:bg-rose-500/10 dark:text-rose-300"}`}
          >
            {notice.text}
          </div>
        )}

        {/* Read again with the figures, and when the scan dialog closes (a scan that read
            nothing changes no figure). */}
        <LatestCheckFailures reloadKey={wizardOpen ? null : data.totals} />
        <TotalsCards
          totals={data.totals}
          format={format}
          currency={currency}
          currentRate={currentRate}
          onNavigate={onNavigate}
        />
        <WorkflowPanel onNavigate={onNavigate} />

        {belowFoldShown && (
          <>
            <div class="grid gap-4 md:grid-cols-2">
              <CostBreakdownChart totalSavings={data.totals.total_savings} format={format} />
              <CumulativeSavingsChart history={data.totals.history} />
            </div>

            <div class="grid gap-4 lg:grid-cols-2 xl:grid-cols-4">
              <HealthTrendChart points={insights.points} windowDays={windowDays} />
              <GovernanceTrendChart days={insights.days} windowDays={windowDays} />
              <FailureMixChart categories={insights.categories} />
              <AnalystCard
                analyst={insights.analyst}
                format={format}
                onOpen={() => onNavigate("ai_analyst")}
              />
            </div>

            <SnapshotCards
              insights={insights}
              loading={data.loadingInsights}
              onNavigate={onNavigate}
            />
          </>
        )}
      </div>

      <ScanWizard
        isOpen={wizardOpen}
        onClose={() => setWizardOpen(false)}
        demoMode={wizardDemo}
        onScanComplete={onScanComplete}
      />
      <NoAccountsDialog
        isOpen={noAccountsOpen}
        onClose={() => setNoAccountsOpen(false)}
        onAddAccount={() => {
          setNoAccountsOpen(false);
          onNavigate("settings");
        }}
      />
      <ConfirmationDialog {...confirmation} />
      <CleanBillDialog isOpen={cleanBillOpen} onClose={() => setCleanBillOpen(false)} />
    </PageShell>
  );
}
