import { AlertTriangle, Leaf } from "lucide-preact";
import type {
  GovernanceAccountRow,
  GovernanceErrorCategoryRow,
  GovernanceErrorTaxonomy,
} from "../../bridge/commands/governance";
import { SectionCard } from "../../components/SectionCard";
import { formatPercent } from "./governance";

interface GovernanceSidePanelsProps {
  accounts: readonly GovernanceAccountRow[];
  recommendations: readonly string[];
  taxonomy: GovernanceErrorTaxonomy | null;
  topCategories: readonly GovernanceErrorCategoryRow[];
}

/** Beside the provider table: account coverage, the recommendations and the error taxonomy. */
export function GovernanceSidePanels({
  accounts,
  recommendations,
  taxonomy,
  topCategories,
}: GovernanceSidePanelsProps) {
  return (
    <div class="space-y-4">
      <SectionCard
        title="Account Coverage"
        subtitle="Weekly meeting anchor: verify which account owners are continuously covered."
      >
        {accounts.length === 0 ? (
          <p class="text-sm text-slate-500">No scanned account metadata available.</p>
        ) : (
          <ul class="max-h-[18rem] space-y-2 overflow-y-auto" data-testid="governance-accounts">
            {accounts.map((row) => (
              <li
                key={row.account}
                class="rounded-lg border border-slate-200 px-3 py-2 text-sm dark:border-slate-700"
              >
                <div class="truncate font-medium" title={row.account}>
                  {row.account}
                </div>
                <div class="text-xs text-slate-500">
                  {row.scan_runs} runs · {formatPercent(row.coverage_pct)} coverage
                </div>
              </li>
            ))}
          </ul>
        )}
      </SectionCard>
      <section
        class="rounded-2xl border border-amber-200 bg-amber-50 p-4 text-sm dark:border-amber-500/30 dark:bg-amber-500/10"
        data-testid="governance-recommendations"
      >
        <h3 class="font-semibold text-amber-900 dark:text-amber-200">Governance Recommendations</h3>
        <ol class="mt-2 space-y-1 text-amber-900 dark:text-amber-100">
          {recommendations.map((sentence, i) => (
            <li key={i}>
              {i + 1}. {sentence}
            </li>
          ))}
        </ol>
      </section>
      <section
        class="rounded-2xl border border-rose-200 bg-rose-50 p-4 text-sm dark:border-rose-500/30 dark:bg-rose-500/10"
        data-testid="governance-taxonomy"
      >
        <h3 class="flex items-center gap-2 font-semibold text-rose-900 dark:text-rose-200">
          <AlertTriangle size={16} /> Error Taxonomy (Standardized)
        </h3>
        <p class="mt-2 text-rose-900 dark:text-rose-100">
          Failed checks: {taxonomy?.total_failed_checks ?? 0} · Taxonomy{" "}
          {taxonomy?.taxonomy_version || "v1"}
        </p>
        {topCategories.length === 0 ? (
          <p class="text-rose-800 dark:text-rose-200">No failed checks in selected window.</p>
        ) : (
          <ul class="text-rose-800 dark:text-rose-200">
            {topCategories.map((row) => (
              <li key={row.category}>
                {row.label}: {row.count} ({formatPercent(row.ratio_pct)})
              </li>
            ))}
          </ul>
        )}
      </section>
      <p class="flex items-center gap-2 text-xs text-slate-500">
        <Leaf size={14} /> ESG: Estimated impact only, intended for trend tracking.
      </p>
      <p class="text-xs text-slate-500">
        Governance: focus on owner assignment for top provider rows.
      </p>
    </div>
  );
}
