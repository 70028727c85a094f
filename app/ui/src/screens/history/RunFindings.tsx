import { checkFailuresView } from "../../shared/checkFailures";
import { estimateFindingCo2e, formatCo2eKg } from "../../shared/esg";
import type { HistoryFinding } from "./history";
import type { CheckFailureRecord } from "../../bridge/commands/scan";

const providerBadge = (provider: string | null | undefined) =>
  provider === "AWS"
    ? "bg-orange-100 text-orange-700"
    : provider === "Azure"
      ? "bg-blue-100 text-blue-700"
      : "bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-300";

/**
 * The findings stored with the run, with each one's estimated CO2e. A run without findings is
 * called clean only when its failure records left nothing unchecked.
 */
export function RunFindings({
  findings,
  format,
  failures = [],
}: {
  findings: readonly HistoryFinding[];
  format: (usd: number) => string;
  failures?: readonly CheckFailureRecord[];
}) {
  const unchecked = checkFailuresView(failures).headline;
  return (
    <section>
      <h3 class="font-semibold">Identified Waste</h3>
      {findings.length === 0 && unchecked ? (
        <div class="py-6 text-center" data-testid="run-findings-unchecked">
          <div class="font-semibold text-amber-800 dark:text-amber-300">{unchecked}</div>
          <p class="text-sm text-slate-500 dark:text-slate-400">
            No wasted resources were found among the resources that could be checked.
          </p>
        </div>
      ) : findings.length === 0 ? (
        <div class="py-6 text-center">
          <div class="font-semibold text-emerald-700 dark:text-emerald-400">
            Clean Bill of Health
          </div>
          <p class="text-sm text-slate-500 dark:text-slate-400">
            No wasted resources were identified in this scan.
          </p>
        </div>
      ) : (
        <div class="mt-2 overflow-x-auto">
          <table class="w-full text-sm" data-testid="run-findings">
            <thead class="text-left text-xs text-slate-500 dark:text-slate-400 uppercase">
              <tr>
                {["ID", "Provider", "Type", "Details", "Cost", "Est. CO2e/mo"].map((h) => (
                  <th key={h} class="px-2 py-2">
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {findings.map((finding, i) => (
                <tr key={i} class="border-t border-slate-100 dark:border-slate-800">
                  <td class="px-2 py-2 font-mono text-xs">{finding.id}</td>
                  <td class="px-2 py-2">
                    <span
                      class={`rounded px-2 py-0.5 text-xs font-semibold ${providerBadge(finding.provider)}`}
                    >
                      {finding.provider}
                    </span>
                  </td>
                  <td class="px-2 py-2">{finding.resource_type}</td>
                  <td class="max-w-[24rem] truncate px-2 py-2" title={finding.details ?? ""}>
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
  );
}
