// The figures the screen shows for a set of findings: savings, CO2e, priority mix, accounts and
// actions. Computed once per change of the set, not per render.
import { estimateFindingCo2e, type FindingCo2e } from "../../shared/esg";
import { accountKey, countByPriority, isAction, type PriorityCounts } from "./findings";
import type { EnrichedFinding } from "../../bridge/commands/scan";

export interface SliceFigures {
  count: number;
  savings: number;
  co2eMonthlyKg: number;
  co2eAnnualKg: number;
  priorities: PriorityCounts;
  accounts: number;
  deletes: number;
  rightsizes: number;
}

export const totalSavings = (findings: readonly EnrichedFinding[]) =>
  findings.reduce(
    (total, f) =>
      total + (Number.isFinite(f.estimated_monthly_cost) ? f.estimated_monthly_cost : 0),
    0,
  );

// A finding's CO2e estimate matches its texts against the emission profiles: read once per
// finding, since the figures of the whole list, the filtered set and the selection all need it.
const co2eEstimates = new WeakMap<EnrichedFinding, FindingCo2e>();
export function co2eOf(finding: EnrichedFinding): FindingCo2e {
  let estimate = co2eEstimates.get(finding);
  if (!estimate) {
    estimate = estimateFindingCo2e(finding);
    co2eEstimates.set(finding, estimate);
  }
  return estimate;
}

/** The figures of a set in one pass over it: a search keystroke recomputes them for the set it leaves. */
export function sliceFigures(findings: readonly EnrichedFinding[]): SliceFigures {
  let co2eMonthlyKg = 0;
  let deletes = 0;
  let rightsizes = 0;
  const accounts = new Set<string>();
  for (const finding of findings) {
    co2eMonthlyKg += co2eOf(finding).monthlyCo2eKg;
    accounts.add(accountKey(finding));
    if (isAction(finding, "DELETE")) deletes += 1;
    else if (isAction(finding, "RIGHTSIZE")) rightsizes += 1;
  }
  return {
    count: findings.length,
    savings: totalSavings(findings),
    co2eMonthlyKg,
    co2eAnnualKg: co2eMonthlyKg * 12,
    priorities: countByPriority(findings),
    accounts: accounts.size,
    deletes,
    rightsizes,
  };
}
