import { ChevronLeft, ChevronRight } from "lucide-preact";

const button =
  "flex items-center gap-1 rounded-lg border border-slate-300 px-2.5 py-1.5 text-xs font-semibold disabled:opacity-40 dark:border-slate-700";

/** Which rows of the filtered findings the table shows, and the way to the others. */
export function Pager(props: {
  index: number;
  pages: number;
  first: number;
  shown: number;
  total: number;
  onShow: (index: number) => void;
}) {
  if (props.total === 0) return null;
  return (
    <nav
      aria-label="Result pages"
      data-testid="results-pager"
      class="flex flex-wrap items-center justify-between gap-2 text-sm text-slate-600 dark:text-slate-300"
    >
      <span data-testid="results-range">
        Rows {props.first + 1}–{props.first + props.shown} of {props.total}
      </span>
      {props.pages > 1 && (
        <span class="flex items-center gap-2">
          <button
            type="button"
            class={button}
            disabled={props.index === 0}
            onClick={() => props.onShow(props.index - 1)}
          >
            <ChevronLeft size={14} /> Previous
          </button>
          <span>
            Page {props.index + 1} of {props.pages}
          </span>
          <button
            type="button"
            class={button}
            disabled={props.index + 1 >= props.pages}
            onClick={() => props.onShow(props.index + 1)}
          >
            Next <ChevronRight size={14} />
          </button>
        </span>
      )}
    </nav>
  );
}
