import { ChevronLeft, ChevronRight } from "lucide-preact";
import type { AuditLog } from "../../bridge/commands/logs";
import { AUDIT_PAGE_SIZE, formatAuditTime } from "./auditLog";

const badgeClass = (action: string) =>
  action === "CLEANUP"
    ? "bg-rose-100 text-rose-700 dark:bg-rose-500/15 dark:text-rose-300"
    : action === "SCAN"
      ? "bg-indigo-100 text-indigo-700 dark:bg-indigo-500/15 dark:text-indigo-300"
      : "bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-300";

/**
 * The visible audit rows with the pager. A full page (`rows`, before the action filter) means
 * there may be a next one.
 */
export function AuditTable({
  visible,
  rows,
  page,
  setPage,
}: {
  visible: AuditLog[];
  rows: AuditLog[];
  page: number;
  setPage: (next: (page: number) => number) => void;
}) {
  return (
    <div class="overflow-hidden rounded-2xl border border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900">
      <div
        class="max-h-[calc(100vh-24rem)] overflow-auto"
        tabIndex={0}
        role="region"
        aria-label="Audit log entries"
      >
        <table class="w-full text-sm" data-testid="audit-table">
          <thead class="sticky top-0 bg-slate-50 text-left text-xs text-slate-500 dark:text-slate-400 uppercase dark:bg-slate-800">
            <tr>
              <th class="px-4 py-2">Timestamp</th>
              <th class="px-4 py-2">Action</th>
              <th class="px-4 py-2">Target</th>
              <th class="px-4 py-2">Details</th>
            </tr>
          </thead>
          <tbody>
            {visible.length === 0 ? (
              <tr>
                <td colSpan={4} class="px-4 py-8 text-center text-slate-500 dark:text-slate-400">
                  No logs found for this period.
                </td>
              </tr>
            ) : (
              visible.map((row) => (
                <tr
                  key={row.id}
                  data-audit-id={row.id}
                  class="border-t border-slate-100 dark:border-slate-800"
                >
                  <td class="px-4 py-2 font-mono text-xs whitespace-nowrap">
                    {formatAuditTime(row.created_at)}
                  </td>
                  <td class="px-4 py-2">
                    <span
                      class={`rounded-full px-2 py-0.5 text-xs font-semibold ${badgeClass(row.action)}`}
                    >
                      {row.action}
                    </span>
                  </td>
                  <td class="px-4 py-2 break-all">{row.target}</td>
                  <td class="px-4 py-2 [overflow-wrap:anywhere] text-slate-600 dark:text-slate-300">
                    {row.details}
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
      <div class="flex items-center justify-between border-t border-slate-200 px-4 py-3 text-sm dark:border-slate-800">
        <span data-testid="audit-page">
          Showing page {page} ({AUDIT_PAGE_SIZE} items/page)
        </span>
        <div class="flex gap-2">
          <button
            type="button"
            aria-label="Previous page"
            disabled={page <= 1}
            onClick={() => setPage((p) => Math.max(1, p - 1))}
            class="rounded-lg border border-slate-300 p-2 disabled:opacity-40 dark:border-slate-700"
          >
            <ChevronLeft size={16} />
          </button>
          <button
            type="button"
            aria-label="Next page"
            disabled={rows.length < AUDIT_PAGE_SIZE}
            onClick={() => setPage((p) => p + 1)}
            class="rounded-lg border border-slate-300 p-2 disabled:opacity-40 dark:border-slate-700"
          >
            <ChevronRight size={16} />
          </button>
        </div>
      </div>
    </div>
  );
}
