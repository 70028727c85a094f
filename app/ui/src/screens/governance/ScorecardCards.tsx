import type { GovernanceStatsResponse } from "../../bridge/commands/governance";
import { MetricCard } from "../../components/MetricCard";
import { formatKg, formatPercent, formatUtcMinute, scorecardFigures } from "./governance";

/** The eleven scorecard figures of the window. */
export function ScorecardCards({
  stats,
  money,
}: {
  stats: GovernanceStatsResponse | null;
  money: (usd: number) => string;
}) {
  const s = scorecardFigures(stats?.scorecard ?? {});
  return (
    <div class="grid gap-4 md:grid-cols-2 xl:grid-cols-4" data-testid="governance-cards">
      <MetricCard
        label="Scan Runs"
        value={s.scan_runs}
        hint={`Window: ${stats?.window_days ?? 0} days`}
      />
      <MetricCard
        label="Findings"
        value={<span class="text-rose-600">{s.findings}</span>}
        hint={`Avg/scan: ${s.avg_findings_per_scan.toFixed(2)}`}
      />
      <MetricCard
        label="Identified Savings"
        value={<span class="text-emerald-600">{money(s.identified_savings)}</span>}
        hint={`Avg/scan: ${money(s.avg_savings_per_scan)}`}
      />
      <MetricCard
        label="Estimated CO2e"
        value={formatKg(s.estimated_co2e_kg_monthly)}
        hint="Per month (estimated)"
      />
      <MetricCard
        label="Positive Scans"
        value={
          <>
            {s.positive_scan_runs}{" "}
            <span class="text-base">({formatPercent(s.positive_scan_rate_pct)})</span>
          </>
        }
        hint="Scan runs with waste found"
      />
      <MetricCard
        label="Execution Quality"
        value={formatPercent(s.scan_check_success_rate_pct)}
        hint={`Checks: ${s.scan_checks_succeeded}/${s.scan_checks_attempted}`}
      />
      <MetricCard
        label="Closure Rate"
        value={formatPercent(s.closure_rate_pct)}
        hint={`Closed: ${s.lifecycle_closed} / Total lifecycle: ${s.lifecycle_total}`}
      />
      <MetricCard
        label="Overdue Open"
        value={<span class="text-amber-600">{s.overdue_open}</span>}
        hint={`Open backlog: ${s.lifecycle_open} · ${formatPercent(s.overdue_rate_pct)}`}
      />
      <MetricCard
        label="Reopened Open"
        value={<span class="text-fuchsia-600">{s.reopened_open}</span>}
        hint={`Open backlog: ${s.lifecycle_open} · ${formatPercent(s.reopened_rate_pct)}`}
      />
      <MetricCard
        label="Coverage"
        value={`${s.active_accounts} accounts`}
        hint={`Providers: ${s.active_providers}`}
      />
      <MetricCard
        label="Last Scan"
        value={<span class="text-lg">{formatUtcMinute(s.last_scan_at)}</span>}
        hint={`Generated: ${formatUtcMinute(stats?.generated_at)}`}
      />
    </div>
  );
}
