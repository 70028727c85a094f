import { plainButton } from "../../components/GuidePanel";
import { LOG_PAGE_SIZE } from "./systemLogs";

/** Which page of the matched lines shows, with the previous and next buttons. */
export function LogPager({
  current,
  pageCount,
  onShow,
}: {
  current: number;
  pageCount: number;
  onShow: (page: number) => void;
}) {
  return (
    <div class="flex items-center justify-between text-sm">
      <span data-testid="log-page">
        Showing page {current} of {pageCount} · {LOG_PAGE_SIZE} rows per page
      </span>
      <div class="flex gap-2">
        <button
          type="button"
          class={plainButton}
          disabled={current <= 1}
          onClick={() => onShow(current - 1)}
        >
          Previous
        </button>
        <button
          type="button"
          class={plainButton}
          disabled={current >= pageCount}
          onClick={() => onShow(current + 1)}
        >
          Next
        </button>
      </div>
    </div>
  );
}
