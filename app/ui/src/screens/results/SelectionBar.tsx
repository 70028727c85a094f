import { formatCo2eKg } from "../../shared/esg";
import { actionButton } from "./ExportActions";
import type { SliceFigures } from "./sliceFigures";
import type { OwnerRecord } from "../../bridge/commands/governance";

interface SelectionBarProps {
  selected: SliceFigures;
  /** The selection's keys are still coming: nothing can act on it yet. */
  busy?: boolean;
  /** The action awaiting the selection's rows: it shows busy, and the others wait. */
  waiting?: string;
  role: "owner" | "manager";
  owners: readonly OwnerRecord[];
  batchOwner: string;
  format: (usd: number) => string;
  onIgnore: () => void;
  onPlan: () => void;
  onBatchOwner: (ownerId: string) => void;
  onBatchAssign: () => void;
}

/** The bar over the selection: its figures, Ignore, the cleanup plan and (managers) batch assign. */
export function SelectionBar(props: SelectionBarProps) {
  return (
    <div
      data-testid="selection-bar"
      aria-busy={props.busy ? "true" : "false"}
      class="fixed bottom-6 left-1/2 z-30 flex -translate-x-1/2 flex-wrap items-center gap-3 rounded-2xl border border-slate-200 bg-white px-5 py-3 text-sm shadow-xl dark:border-slate-700 dark:bg-slate-900"
    >
      <span class="font-semibold">{props.selected.count} items selected</span>
      <span class="text-slate-500 dark:text-slate-400">|</span>
      <span>Est. Savings: {props.format(props.selected.savings)}/mo</span>
      <span class="text-slate-500 dark:text-slate-400">|</span>
      <span>Est. CO2e: {formatCo2eKg(props.selected.co2eMonthlyKg)}/mo</span>
      <button
        type="button"
        disabled={props.busy || props.waiting !== undefined}
        aria-busy={props.waiting === "ignore" ? "true" : undefined}
        onClick={props.onIgnore}
        class={`${actionButton} border border-slate-300 disabled:opacity-50 dark:border-slate-700`}
      >
        Ignore
      </button>
      <button
        type="button"
        disabled={props.busy || props.waiting !== undefined}
        aria-busy={props.waiting === "plan" ? "true" : undefined}
        onClick={props.onPlan}
        class={`${actionButton} bg-rose-600 text-white disabled:opacity-50`}
      >
        Generate Plan
      </button>
      {props.role === "manager" && (
        <>
          <select
            aria-label="Assign selected to"
            value={props.batchOwner}
            onChange={(event) => props.onBatchOwner(event.currentTarget.value)}
            class="rounded-lg border border-slate-300 bg-white px-2 py-2 text-sm dark:border-slate-700 dark:bg-slate-900"
          >
            <option value="">Assign selected to...</option>
            {props.owners.map((owner) => (
              <option key={owner.id} value={owner.id}>
                {owner.display_name}
              </option>
            ))}
          </select>
          <button
            type="button"
            disabled={!props.batchOwner || props.busy || props.waiting !== undefined}
            aria-busy={props.waiting === "assign" ? "true" : undefined}
            onClick={props.onBatchAssign}
            class={`${actionButton} bg-indigo-600 text-white disabled:opacity-50`}
          >
            Batch Assign
          </button>
        </>
      )}
    </div>
  );
}
