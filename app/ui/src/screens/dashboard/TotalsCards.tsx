import type { DashboardTotals } from "../../bridge/commands/scan";
import { SummaryCard } from "./cards";
import type { Navigate } from "./navigate";

/** Savings, wasted resources and past cleanups, each opening the screen behind it. */
export function TotalsCards(props: {
  totals: DashboardTotals;
  format: (usd: number) => string;
  currency: string;
  currentRate: number;
  onNavigate: Navigate;
}) {
  const { totals, onNavigate } = props;
  return (
    <div class="grid gap-4 md:grid-cols-3">
      <SummaryCard label="Monthly Savings" onClick={() => onNavigate("current_findings")}>
        <div class="flex items-center gap-2">
          <span data-testid="monthly-savings">{props.format(totals.total_savings)}</span>
          <span class="rounded-full bg-emerald-100 px-2 py-0.5 text-xs font-semibold text-emerald-700 dark:bg-emerald-500/15 dark:text-emerald-300">
            Potential
          </span>
        </div>
        {props.currency !== "USD" && (
          <div class="text-xs font-normal text-slate-500 dark:text-slate-400">
            ≈ {props.currentRate} {props.currency}/USD.{" "}
          </div>
        )}
      </SummaryCard>
      <SummaryCard
        label="Wasted Resources"
        hint="Found across all regions"
        onClick={() => onNavigate("current_findings")}
      >
        <span data-testid="wasted-count">{totals.wasted_resource_count}</span>
      </SummaryCard>
      <SummaryCard
        label="Historical Cleanups"
        hint="Total actions taken"
        onClick={() => onNavigate("audit_log", { filter: "cleanup" })}
      >
        {totals.cleanup_count}
      </SummaryCard>
    </div>
  );
}
