import { Check, ChevronRight, Cloud } from "lucide-preact";
import type { ScanTargets } from "./useScanTargets";

/** The first step: the accounts to scan and the local Kubernetes and AI device scans. */
export function TargetStep({
  targets,
  demoMode,
  onNext,
}: {
  targets: ScanTargets;
  demoMode: boolean;
  onNext: () => void;
}) {
  const { entries, selection, kubernetes, aiRuntime, chosenCount } = targets;
  return (
    <div class="space-y-3">
      <div class="flex items-center justify-between">
        <h3 class="font-semibold text-slate-900 dark:text-white">Select Accounts to Scan</h3>
        {!demoMode && entries.length > 0 && (
          <button
            type="button"
            class="text-xs font-semibold text-indigo-600 hover:underline dark:text-indigo-400"
            onClick={targets.toggleAll}
          >
            {targets.allSelected ? "Deselect All" : "Select All"}
          </button>
        )}
      </div>
      <div class="max-h-[300px] space-y-2 overflow-y-auto">
        {entries.length === 0 ? (
          <p class="text-sm text-slate-500">No accounts found. Please add one in Configuration.</p>
        ) : (
          entries.map((entry) => {
            const on = selection.includes(entry.id);
            return (
              <button
                type="button"
                key={entry.id}
                aria-pressed={on}
                onClick={() => targets.toggle(entry.id)}
                class={`flex w-full items-center gap-3 rounded-xl border px-3 py-2 text-left ${on ? "border-indigo-500 bg-indigo-50 dark:bg-indigo-500/10" : "border-slate-200 dark:border-slate-700"}`}
              >
                <Cloud size={18} class="shrink-0 text-slate-400" />
                <span class="min-w-0 flex-1">
                  <span class="block truncate text-sm font-medium">{entry.name}</span>
                  <span class="block truncate text-xs text-slate-500">{entry.provider}</span>
                </span>
                {/* Every row shows its state, so a pre-selected account reads as selected. */}
                <span
                  aria-hidden="true"
                  class={`flex size-5 shrink-0 items-center justify-center rounded border ${on ? "border-indigo-600 bg-indigo-600 text-white" : "border-slate-300 dark:border-slate-600"}`}
                >
                  {on && <Check size={14} />}
                </span>
              </button>
            );
          })
        )}
      </div>
      {!demoMode && (
        <div class="space-y-2">
          <button
            type="button"
            aria-pressed={kubernetes}
            onClick={targets.toggleKubernetes}
            class={`w-full rounded-xl border px-3 py-2 text-left ${kubernetes ? "border-emerald-500 bg-emerald-50 dark:bg-emerald-500/10" : "border-slate-200 dark:border-slate-700"}`}
          >
            <span class="block text-sm font-medium">Kubernetes Local Cluster</span>
            <span class="block text-xs text-slate-500">
              Read-only kubectl scan for nodes, workloads, PV/PVC, and services.
            </span>
          </button>
          <button
            type="button"
            aria-pressed={aiRuntime}
            onClick={targets.toggleAiRuntime}
            class={`w-full rounded-xl border px-3 py-2 text-left ${aiRuntime ? "border-violet-500 bg-violet-50 dark:bg-violet-500/10" : "border-slate-200 dark:border-slate-700"}`}
          >
            <span class="block text-sm font-medium">AI Device Utilization Scan</span>
            <span class="block text-xs text-slate-500">
              Local GPU runtime scan for idle, memory stranded, and power-efficiency signals.
            </span>
          </button>
        </div>
      )}
      <div class="flex justify-end">
        <button
          type="button"
          disabled={!targets.anyChosen}
          onClick={onNext}
          class="flex items-center gap-1 rounded-lg bg-indigo-600 px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
        >
          Next Step <ChevronRight size={16} />
          {chosenCount > 0 && <span>({chosenCount})</span>}
        </button>
      </div>
    </div>
  );
}
