// The governance screen's formatting rules, its top error categories and its numbered
// recommendations, all over the figures the back end computes.
import type {
  GovernanceErrorCategoryRow,
  GovernanceErrorTaxonomy,
  GovernanceScorecard,
} from "../../bridge/commands/governance";

export const governanceWindows = [7, 30, 90] as const;

const two = (value: number) => String(value).padStart(2, "0");

/** UTC "YYYY-MM-DD HH:MM UTC"; "-" when missing, 0 or not a valid time. */
export function formatUtcMinute(seconds: number | null | undefined): string {
  if (!seconds || !Number.isFinite(seconds)) return "-";
  const d = new Date(seconds * 1000);
  if (Number.isNaN(d.getTime())) return "-";
  return (
    `${String(d.getUTCFullYear()).padStart(4, "0")}-${two(d.getUTCMonth() + 1)}-` +
    `${two(d.getUTCDate())} ${two(d.getUTCHours())}:${two(d.getUTCMinutes())} UTC`
  );
}

const finite = (value: unknown): number =>
  typeof value === "number" && Number.isFinite(value) ? value : 0;

export const formatPercent = (value: unknown) =>
  typeof value === "number" && Number.isFinite(value) ? `${value.toFixed(1)}%` : "0.0%";
export const formatKg = (value: unknown) =>
  typeof value === "number" && Number.isFinite(value) ? `${value.toFixed(1)} kg` : "0.0 kg";

/** The UTC date of a time as YYYY-MM-DD, "unknown-date" when not a valid time. */
export function utcDateStamp(seconds: number | null | undefined): string {
  const d = new Date(Number(seconds) * 1000);
  if (seconds === null || seconds === undefined || Number.isNaN(d.getTime())) return "unknown-date";
  return d.toISOString().slice(0, 10);
}

/** Categories with failures, most first, ties by label, five at most. */
export function topErrorCategories(
  taxonomy: GovernanceErrorTaxonomy | null | undefined,
): GovernanceErrorCategoryRow[] {
  return (taxonomy?.categories ?? [])
    .filter((row) => finite(row.count) > 0)
    .sort((a, b) => finite(b.count) - finite(a.count) || a.label.localeCompare(b.label))
    .slice(0, 5);
}

const scorecardKeys = [
  "scan_runs",
  "findings",
  "positive_scan_runs",
  "positive_scan_rate_pct",
  "identified_savings",
  "estimated_co2e_kg_monthly",
  "avg_savings_per_scan",
  "avg_findings_per_scan",
  "active_accounts",
  "active_providers",
  "scan_checks_attempted",
  "scan_checks_succeeded",
  "scan_checks_failed",
  "scan_check_success_rate_pct",
  "lifecycle_total",
  "lifecycle_open",
  "lifecycle_assigned",
  "lifecycle_in_progress",
  "lifecycle_verified",
  "lifecycle_closed",
  "overdue_open",
  "reopened_open",
  "closure_rate_pct",
  "overdue_rate_pct",
  "reopened_rate_pct",
] as const;

/** The scorecard with every missing or non-numeric figure read as 0. */
export function scorecardFigures(card: Partial<GovernanceScorecard>): GovernanceScorecard {
  const figures = { last_scan_at: card.last_scan_at } as GovernanceScorecard;
  for (const key of scorecardKeys) figures[key] = finite(card[key]);
  return figures;
}

/** The numbered governance recommendations, in rule order. */
export function governanceRecommendations(
  scorecard: Partial<GovernanceScorecard> | null | undefined,
  taxonomy: GovernanceErrorTaxonomy | null | undefined,
): string[] {
  if (!scorecard) return [];
  const s = scorecardFigures(scorecard);
  const out: string[] = [];
  if (s.overdue_open > 0) {
    out.push(
      `There are ${s.overdue_open} overdue open findings. Triage the oldest assigned items before adding new cleanup work.`,
    );
  }
  if (s.reopened_open > 0) {
    out.push(
      `${s.reopened_open} open findings were reopened. Review closure evidence and rollback quality before marking similar items done.`,
    );
  }
  if (s.lifecycle_total > 0 && s.closure_rate_pct < 35) {
    out.push(
      `Closure rate is ${formatPercent(s.closure_rate_pct)}. Shift weekly review from discovery-only to owner follow-up and verified closure.`,
    );
  }
  if (s.scan_check_success_rate_pct < 90) {
    out.push("Improve credential and network reliability to raise scan check success above 90%.");
  }
  if (s.positive_scan_rate_pct > 35) {
    out.push(
      "High positive scan rate indicates recurring waste; assign top-provider owners in weekly review.",
    );
  }
  if (s.active_accounts < 3) {
    out.push(
      "Coverage is narrow; onboard more production accounts to avoid governance blind spots.",
    );
  }
  if (finite(taxonomy?.total_failed_checks) > 0) {
    let top: GovernanceErrorCategoryRow | null = null;
    for (const row of taxonomy?.categories ?? []) {
      if (finite(row.count) > 0 && (!top || finite(row.count) > finite(top.count))) top = row;
    }
    if (top) {
      out.push(
        `Most failures are ${top.label.toLowerCase()} (${top.count} checks). Assign an owner and close root causes this sprint.`,
      );
    }
  }
  if (out.length === 0) {
    out.push(
      "Governance baseline is stable. Keep weekly review cadence and track provider-level closure trends.",
    );
  }
  return out;
}
