import { MetricCard } from "../../components/MetricCard";
import {
  ESG_DISCLAIMER_TEXT,
  ESG_METHODOLOGY_TEXT,
  formatCo2eKg,
  formatCo2eTonnes,
} from "../../shared/esg";
import type { SliceFigures } from "./sliceFigures";

type Format = (usd: number) => string;

/** The explainer row with the current slice in words. */
export function SliceExplainer(props: {
  filtered: SliceFigures;
  selectedCount: number;
  deleteOnly: boolean;
  format: Format;
}) {
  const { filtered, format } = props;
  const counts = filtered.priorities;
  return (
    <div class="grid gap-4 rounded-2xl border border-slate-200 bg-white p-5 text-sm md:grid-cols-3 dark:border-slate-800 dark:bg-slate-900">
      <div>
        <div class="text-xs font-semibold text-slate-500 dark:text-slate-400 uppercase">
          Use This For
        </div>
        <p>
          Review the latest actionable findings, choose what should be ignored or executed, and
          prepare a handoff package.
        </p>
      </div>
      <div>
        <div class="text-xs font-semibold text-slate-500 dark:text-slate-400 uppercase">
          Current Slice
        </div>
        <p data-testid="current-slice">
          {filtered.count} visible findings, {props.selectedCount} selected, estimated{" "}
          {format(filtered.savings)}/mo and {formatCo2eKg(filtered.co2eMonthlyKg)}/mo CO2e in the
          current filtered set. Priority mix: {counts.urgent} urgent, {counts.high} high,{" "}
          {counts.medium} medium, {counts.low} low.
          {props.deleteOnly && " Delete-only review is active."}
        </p>
      </div>
      <div>
        <div class="text-xs font-semibold text-slate-500 dark:text-slate-400 uppercase">
          Operator Workflow
        </div>
        <p>
          Filter and search first, then select findings, export PDF or CSV if review is needed, or
          generate a cleanup plan when execution is ready.
        </p>
      </div>
    </div>
  );
}

/** The four priority counts of the filtered set. */
export function PriorityCards({ filtered }: { filtered: SliceFigures }) {
  const counts = filtered.priorities;
  return (
    <div class="grid gap-4 md:grid-cols-4" data-testid="priority-cards">
      <MetricCard
        label="Urgent"
        value={counts.urgent}
        hint="Overdue, reopened, or high-cost items that should move first."
      />
      <MetricCard
        label="High"
        value={counts.high}
        hint="Clear savings opportunities that still need prompt owner action."
      />
      <MetricCard
        label="Medium"
        value={counts.medium}
        hint="Valid findings that should stay in the weekly review queue."
      />
      <MetricCard
        label="Low"
        value={counts.low}
        hint="Lower-confidence or low-impact items for later review."
      />
    </div>
  );
}

/** Savings and CO2e of all findings, and the figures of the filtered set and the selection. */
export function ResultsMetrics(props: {
  all: SliceFigures;
  filtered: SliceFigures;
  selectedCount: number;
  deleteOnly: boolean;
  format: Format;
}) {
  const { all, filtered, format } = props;
  return (
    <>
      <div class="grid gap-4 md:grid-cols-3">
        <MetricCard label="Potential Savings" value={`${format(all.savings)}/mo`} />
        <MetricCard
          label="Estimated CO2e Reduction"
          value={`${formatCo2eKg(all.co2eMonthlyKg)}/mo`}
        />
        <MetricCard label="Estimated Annual CO2e" value={formatCo2eTonnes(all.co2eAnnualKg)} />
        <MetricCard
          label="Visible Findings"
          value={filtered.count}
          hint={
            props.deleteOnly
              ? "Rows after provider, keyword, and delete-action filters."
              : "Rows after provider and keyword filters."
          }
        />
        <MetricCard
          label="Selected Findings"
          value={props.selectedCount}
          hint="Selection drives plan generation and ignore actions."
        />
        <MetricCard
          label="Filtered Savings"
          value={format(filtered.savings)}
          hint={`Filtered CO2e: ${formatCo2eKg(filtered.co2eMonthlyKg)}/mo`}
        />
        <MetricCard
          label="Accounts In Scope"
          value={filtered.accounts}
          hint="Distinct accounts represented in the current filtered slice."
        />
        <MetricCard
          label="Delete Candidates"
          value={filtered.deletes}
          hint="Rows currently marked with DELETE as the suggested action."
        />
        <MetricCard
          label="Rightsize Candidates"
          value={filtered.rightsizes}
          hint="Rows currently marked with RIGHTSIZE as the suggested action."
        />
      </div>
      <p class="text-xs text-slate-500 dark:text-slate-400">{`${ESG_METHODOLOGY_TEXT} ${ESG_DISCLAIMER_TEXT}`}</p>
    </>
  );
}
