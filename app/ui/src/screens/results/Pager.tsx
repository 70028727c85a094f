import { ChevronLeft, ChevronRight } from "lucide-preact";
import type { PageView } from "./usePage";

const button =
  "flex items-center gap-1 rounded-lg border border-slate-300 px-2.5 py-1.5 text-xs font-semibold disabled:opacity-40 dark:border-slate-700";

/** Which rows of the filtered findings the table shows, and the way to the others. */
export function Pager({
  page,
  total,
  label = "Result pages",
}: {
  page: PageView;
  total: number;
  /** What the pages are of, for assistive technology. */
  label?: string;
}) {
  if (total === 0) return null;
  return (
    <nav
      aria-label={label}
      data-testid="results-pager"
      class="flex flex-wrap items-center justify-between gap-2 text-sm text-slate-600 dark:text-slate-300"
    >
      <span data-testid="results-range">
        Rows {page.first + 1}–{page.first + page.rows.length} of {total}
      </span>
      {page.pages > 1 && (
        <span class="flex items-center gap-2">
          <button
            type="button"
            class={button}
            disabled={page.index === 0}
            onClick={() => page.show(page.index - 1)}
          >
            <ChevronLeft size={14} /> Previous
          </button>
          <span>
            Page {page.index + 1} of {page.pages}
          </span>
          <button
            type="button"
            class={button}
            disabled={page.index + 1 >= page.pages}
            onClick={() => page.show(page.index + 1)}
          >
            Next <ChevronRight size={14} />
          </button>
        </span>
      )}
    </nav>
  );
}
