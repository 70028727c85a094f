import { RefreshCw } from "lucide-preact";
import { buttonBase, primaryButton } from "../../components/GuidePanel";
import { monitorWindows } from "./monitor";

interface MonitorActionsProps {
  windowDays: number;
  collecting: boolean;
  onWindow: (days: number) => void;
  onRefresh: () => void;
}

/** The header's window choice and the collection button, with what a collection may cost. */
export function MonitorActions({
  windowDays,
  collecting,
  onWindow,
  onRefresh,
}: MonitorActionsProps) {
  return (
    <div class="flex flex-col items-end gap-2">
      <div class="flex flex-wrap items-center gap-2">
        <div class="flex rounded-lg border border-slate-200 p-0.5 dark:border-slate-700">
          {monitorWindows.map((days) => (
            <button
              type="button"
              key={days}
              aria-pressed={windowDays === days}
              onClick={() => onWindow(days)}
              class={`${buttonBase} px-2.5 py-1.5 text-xs ${windowDays === days ? "bg-indigo-600 text-white" : "text-slate-600 dark:text-slate-300"}`}
            >
              {days} Days
            </button>
          ))}
        </div>
        <button type="button" class={primaryButton} onClick={onRefresh} disabled={collecting}>
          <RefreshCw size={16} class={collecting ? "animate-spin" : ""} />
          {collecting ? "Collecting..." : "Refresh Metrics"}
        </button>
      </div>
      <p class="text-xs text-slate-500 dark:text-slate-400">
        Refresh Metrics calls <code class="font-mono">collect_metrics</code> and may consume cloud
        metrics API quota or billing units depending on provider.
      </p>
    </div>
  );
}
