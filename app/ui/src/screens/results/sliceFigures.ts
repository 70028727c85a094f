// The figures the screen shows for a set of findings: savings, CO2e, priority mix, accounts and
// actions. Computed once per change of the set, not per render.
import { summarizeFindingsCo2e } from "../../shared/esg";
import {
  accountKey,
  countByPriority,
  isAction,
  type EnrichedFinding,
  type PriorityCounts,
} from "./findings";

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

export function sliceFigures(findings: readonly EnrichedFinding[]): SliceFigures {
  const co2e = summarizeFindingsCo2e(findings);
  return {
    count: findings.length,
    savings: totalSavings(findings),
    co2eMonthlyKg: co2e.totalMonthlyCo2eKg,
    co2eAnnualKg: co2e.totalAnnualCo2eKg,
    priorities: countByPriority(findings),
    accounts: new Set(findings.map(accountKey)).size,
    deletes: findings.filter((f) => isAction(f, "DELETE")).length,
    rightsizes: findings.filter((f) => isAction(f, "RIGHTSIZE")).length,
  };
}
