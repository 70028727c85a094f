import { Check, RefreshCw } from "lucide-preact";
import { useState } from "preact/hooks";
import {
  feedbackNumber,
  visibleFeedback,
  type FeedbackRecord,
  type StatusFilter,
  type TypeFilter,
} from "./feedback";
import { selectClass } from "./selectClass";
import { StatusBadge } from "./StatusBadge";

/** The records kept, under the type and status filters, newest first. */
export function FeedbackList({
  records,
  refreshing,
  refresh,
}: {
  records: FeedbackRecord[];
  refreshing: boolean;
  refresh: () => void;
}) {
  const [typeFilter, setTypeFilter] = useState<TypeFilter>("all");
  const [statusFilter, setStatusFilter] = useState<StatusFilter>("all");
  const visible = visibleFeedback(records, typeFilter, statusFilter);

  return (
    <section class="space-y-4 rounded-2xl border border-slate-200 bg-white p-5 dark:border-slate-800 dark:bg-slate-900">
      <div class="flex flex-wrap items-center justify-between gap-3">
        <div>
          <h2 class="font-semibold text-slate-900 dark:text-white">My Submissions</h2>
          <p class="text-sm text-slate-500 dark:text-slate-400" data-testid="feedback-visible">
            {visible.length} visible records after local filters
          </p>
        </div>
        <div class="flex flex-wrap items-center gap-2">
          <select
            aria-label="Type filter"
            class={selectClass}
            value={typeFilter}
            onChange={(event) =>
              setTypeFilter((event.target as HTMLSelectElement).value as TypeFilter)
            }
          >
            <option value="all">All Types</option>
            <option value="bug">Bug</option>
            <option value="feature">Feature</option>
            <option value="other">Other</option>
          </select>
          <select
            aria-label="Status filter"
            class={selectClass}
            value={statusFilter}
            onChange={(event) =>
              setStatusFilter((event.target as HTMLSelectElement).value as StatusFilter)
            }
          >
            <option value="all">All Status</option>
            <option value="queued">Queued</option>
            <option value="active">In Progress</option>
            <option value="released">Released</option>
          </select>
          <button
            type="button"
            aria-label="Refresh submissions"
            title="Refresh submissions"
            class="rounded-lg border border-slate-300 p-2 dark:border-slate-700"
            disabled={refreshing}
            onClick={refresh}
          >
            <RefreshCw size={16} class={refreshing ? "animate-spin" : ""} />
          </button>
        </div>
      </div>
      {visible.length === 0 ? (
        <div class="py-8 text-center text-sm text-slate-500 dark:text-slate-400">
          <p>No feedback records match the current filters.</p>
          <p class="mt-1 text-xs">Adjust the filters or create a new submission.</p>
        </div>
      ) : (
        <ul class="space-y-3" data-testid="feedback-list">
          {visible.map((record, index) => (
            <li
              key={`${record.id}-${index}`}
              data-feedback-id={record.id}
              class="rounded-xl border border-slate-200 p-4 dark:border-slate-700"
            >
              <div class="flex flex-wrap items-center gap-2">
                <span
                  class={`rounded-full px-2 py-0.5 text-xs font-semibold ${record.type === "bug" ? "bg-rose-100 text-rose-700 dark:bg-rose-500/15 dark:text-rose-300" : "bg-amber-100 text-amber-700 dark:bg-amber-500/15 dark:text-amber-300"}`}
                >
                  {record.type}
                </span>
                <span class="font-mono text-xs text-slate-500 dark:text-slate-400">
                  {feedbackNumber(record)}
                </span>
                <StatusBadge status={record.status} />
              </div>
              <p class="mt-2 text-sm whitespace-pre-wrap text-slate-700 dark:text-slate-200">
                {record.message}
              </p>
              <div class="mt-2 flex items-center gap-3 text-xs text-slate-500 dark:text-slate-400">
                <span>{new Date(record.date).toLocaleDateString()}</span>
                {record.status === "released" && (
                  <span class="inline-flex items-center gap-1 text-emerald-700 dark:text-emerald-400">
                    <Check size={12} /> Implemented
                  </span>
                )}
              </div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
