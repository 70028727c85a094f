import { Loader2 } from "lucide-preact";
import type { Progress } from "./useScanProgress";

/** The third step: how far the scan is, and what it is doing. */
export function ProgressStep({ progress }: { progress: Progress }) {
  const share = progress.current / Math.max(progress.total, 1);
  return (
    <div class="space-y-3" data-testid="scan-progress">
      <div class="flex justify-between text-sm font-medium">
        <span>Progress</span>
        <span>{Math.round(share * 100)}%</span>
      </div>
      <div class="h-2 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-800">
        <div
          class="h-full bg-indigo-600 transition-[width] duration-300 ease-out"
          style={{ width: `${share * 100}%` }}
        />
      </div>
      <div class="flex flex-col items-center gap-2 py-4 text-center">
        <Loader2 size={28} class="animate-spin text-indigo-600" />
        <h3 class="animate-pulse font-semibold">{progress.message}</h3>
        <p class="text-xs text-slate-500">Please wait while we analyze your cloud resources...</p>
      </div>
    </div>
  );
}
