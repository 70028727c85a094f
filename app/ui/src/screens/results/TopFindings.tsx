import { explainedFinding, type Explained } from "./explanations";
import type { EnrichedFinding } from "../../bridge/commands/scan";

const tag = "rounded px-1.5";

/** The first five findings of the review order, with why each is there. */
export function TopFindings(props: {
  ordered: readonly EnrichedFinding[];
  explained: Explained;
  format: (usd: number) => string;
}) {
  if (props.ordered.length === 0) return null;
  return (
    <section
      class="rounded-2xl border border-slate-200 bg-white p-5 dark:border-slate-800 dark:bg-slate-900"
      data-testid="top-findings"
    >
      <h2 class="font-semibold">Top Urgent Findings</h2>
      <p class="text-xs text-slate-500">
        Start weekly review with the first five findings below. They already include resource
        signal, execution state, and expected savings impact.
      </p>
      <ol class="mt-3 space-y-2">
        {props.ordered.slice(0, 5).map((row, index) => {
          const finding = explainedFinding(row, props.explained);
          return (
            <li key={finding.id} class="text-sm">
              <span class="font-semibold">#{index + 1}</span> {finding.resource_type}{" "}
              <span class="font-mono break-all">{finding.id}</span>{" "}
              {props.format(finding.estimated_monthly_cost)}/mo
              <span class="ml-2 inline-flex flex-wrap gap-1 text-xs">
                {finding.review_priority && (
                  <span class={`${tag} bg-rose-100 dark:bg-rose-500/15`}>
                    {finding.review_priority}
                  </span>
                )}
                {finding.confidence_level && (
                  <span class={`${tag} bg-sky-100 dark:bg-sky-500/15`}>
                    {finding.confidence_level}
                  </span>
                )}
                {finding.lifecycle_status && (
                  <span class={`${tag} bg-slate-100 dark:bg-slate-800`}>
                    {finding.lifecycle_status}
                  </span>
                )}
                {finding.is_overdue && (
                  <span class={`${tag} bg-amber-100 dark:bg-amber-500/15`}>overdue</span>
                )}
                {finding.was_reopened && (
                  <span class={`${tag} bg-amber-100 dark:bg-amber-500/15`}>reopened</span>
                )}
                {finding.owner_assigned === false && (
                  <span class={`${tag} bg-slate-100 dark:bg-slate-800`}>unassigned</span>
                )}
              </span>
              {finding.detection_reason && (
                <div class="text-xs text-slate-500">Why: {finding.detection_reason}</div>
              )}
            </li>
          );
        })}
      </ol>
    </section>
  );
}
