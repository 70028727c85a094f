import { Trash2 } from "lucide-preact";
import type { ScanHistoryItem } from "../../bridge/commands/scan";
import { formatRunTime, type ParsedRun } from "./history";

interface RunListProps {
  runs: readonly ParsedRun[];
  selectedId: number | null;
  format: (usd: number) => string;
  onSelect: (run: ParsedRun) => void;
  onDelete: (run: ScanHistoryItem) => void;
}

/** The stored runs, newest first: time, size and waste, and a delete button each. */
export function RunList({ runs, selectedId, format, onSelect, onDelete }: RunListProps) {
  if (runs.length === 0) {
    return (
      <p class="rounded-xl border border-dashed border-slate-300 p-6 text-center text-sm text-slate-500 dark:border-slate-700">
        No history found.
      </p>
    );
  }
  return (
    <ul class="space-y-2" data-testid="history-list">
      {runs.map((run) => (
        <li
          key={run.item.id}
          data-run-id={run.item.id}
          class={`flex items-start justify-between gap-2 rounded-xl border p-3 ${run.item.id === selectedId ? "border-indigo-500 bg-indigo-50 dark:bg-indigo-500/10" : "border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900"}`}
        >
          <button
            type="button"
            class="flex-1 text-left"
            aria-pressed={run.item.id === selectedId}
            onClick={() => onSelect(run)}
          >
            <div class="font-mono text-sm">{formatRunTime(run.item.scanned_at)}</div>
            <div class="text-xs text-slate-500">{run.item.resource_count} items</div>
            <div class="font-semibold text-emerald-600">{format(run.item.total_waste)}</div>
          </button>
          <button
            type="button"
            title="Delete Record"
            aria-label="Delete Record"
            class="rounded p-1 text-slate-400 hover:text-rose-600"
            onClick={() => onDelete(run.item)}
          >
            <Trash2 size={16} />
          </button>
        </li>
      ))}
    </ul>
  );
}
