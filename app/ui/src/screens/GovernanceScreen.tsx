import { Building2, RefreshCw } from "lucide-preact";
import { useMemo } from "preact/hooks";
import { GuidePanel, primaryButton } from "../components/GuidePanel";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { SectionCard } from "../components/SectionCard";
import { useCurrency } from "../shared/useCurrency";
import { isDemoMode } from "../shell/preferences";
import { FigureTable } from "./governance/FigureTable";
import { GovernanceActions } from "./governance/GovernanceActions";
import { GovernanceCharts } from "./governance/GovernanceCharts";
import { GovernanceSidePanels } from "./governance/GovernanceSidePanels";
import {
  formatKg,
  formatUtcMinute,
  governanceRecommendations,
  topErrorCategories,
} from "./governance/governance";
import { ScorecardCards } from "./governance/ScorecardCards";
import { useGovernanceStats } from "./governance/useGovernanceStats";
import { useWeeklyPack } from "./governance/useWeeklyPack";

/** The governance view of a window: scorecard, trends, providers, accounts and the weekly pack. */
export default function GovernanceScreen() {
  const { format: money } = useCurrency();
  const governance = useGovernanceStats();
  const { stats, orgRows, windowDays, loading, loadError } = governance;

  const scorecard = stats?.scorecard ?? null;
  const taxonomy = stats?.error_taxonomy ?? null;
  const topCategories = useMemo(() => topErrorCategories(taxonomy), [taxonomy]);
  const recommendations = useMemo(
    () => governanceRecommendations(scorecard, taxonomy),
    [scorecard, taxonomy],
  );
  const pack = useWeeklyPack(
    stats && scorecard ? { stats, orgRows, topCategories, recommendations, money } : null,
  );
  const demo = isDemoMode();

  let body: preact.ComponentChildren;
  if (loading) {
    body = (
      <div class="flex min-h-[40vh] animate-pulse items-center justify-center text-slate-500">
        Loading governance view...
      </div>
    );
  } else if (loadError) {
    body = (
      <div class="space-y-4">
        <div
          role="alert"
          class="rounded-xl bg-rose-50 px-4 py-3 text-sm text-rose-800 dark:bg-rose-500/10 dark:text-rose-300"
        >
          Failed to load governance view: {loadError}
        </div>
        <button type="button" class={primaryButton} onClick={governance.reload}>
          <RefreshCw size={16} /> Retry
        </button>
      </div>
    );
  } else {
    body = (
      <div class="space-y-6">
        {demo && (
          <span class="inline-block rounded-full bg-amber-100 px-3 py-1 text-xs font-semibold text-amber-800 dark:bg-amber-500/15 dark:text-amber-300">
            Demo mode data set active
          </span>
        )}
        {pack.status && (
          <div
            role="status"
            data-testid="governance-status"
            class="rounded-xl bg-emerald-50 px-4 py-3 text-sm text-emerald-800 dark:bg-emerald-500/10 dark:text-emerald-300"
          >
            {pack.status}
          </div>
        )}
        <GuidePanel
          columns={[
            [
              "Use This For",
              "Review whether scans are executing reliably, whether ownership is broad enough, and whether savings recur over time.",
            ],
            [
              "Weekly Pack",
              "Copy Weekly Pack for fast status sharing, or export PDF and CSV when finance or platform owners need a more formal handoff.",
            ],
            [
              "Current Mode",
              `${demo ? "Demo data is active." : "Live local data is active."} Window: ${windowDays} days. Generated at ${formatUtcMinute(stats?.generated_at)}.`,
            ],
          ]}
        />
        <ScorecardCards stats={stats} money={money} />
        <GovernanceCharts daily={stats?.daily ?? []} money={money} />
        <div class="grid gap-4 lg:grid-cols-3">
          <SectionCard
            className="lg:col-span-2"
            title="Provider Breakdown"
            subtitle="Prioritize ownership by provider based on recurring savings and findings volume."
          >
            <FigureTable
              testId="governance-providers"
              head={["Provider", "Scan Runs", "Findings", "Savings", "CO2e", "Positive Runs"]}
              empty="No provider data in selected window."
              rows={(stats?.providers ?? []).map((row) => [
                row.provider,
                row.scan_runs,
                row.findings,
                money(row.savings),
                formatKg(row.estimated_co2e_kg_monthly),
                row.positive_scan_runs,
              ])}
            />
          </SectionCard>
          <GovernanceSidePanels
            accounts={stats?.accounts ?? []}
            recommendations={recommendations}
            taxonomy={taxonomy}
            topCategories={topCategories}
          />
        </div>
        <SectionCard
          title="Org Lifecycle Summary"
          subtitle="Department-level lifecycle distribution for ownership execution."
        >
          <FigureTable
            testId="governance-org"
            head={["Org Unit", "Detected", "Assigned", "In Progress", "Closed", "Total"]}
            empty="No org lifecycle data available."
            rows={orgRows.map((row) => [
              row.org_unit_name,
              row.detected,
              row.assigned,
              row.in_progress,
              row.closed,
              row.total,
            ])}
          />
        </SectionCard>
      </div>
    );
  }

  return (
    <PageShell maxWidthClassName="max-w-none">
      <div data-screen="GovernanceScreen" class="space-y-6">
        {!loading && !loadError && (
          <PageHeader
            title="Governance"
            icon={<Building2 size={22} />}
            actions={
              <GovernanceActions
                windowDays={windowDays}
                onWindow={governance.setWindowDays}
                onRefresh={governance.reload}
                onCopy={pack.copyPack}
                onPdf={pack.exportPdf}
                onCsv={pack.exportCsv}
              />
            }
          />
        )}
        {body}
      </div>
    </PageShell>
  );
}
