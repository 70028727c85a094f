import { Clock, Gauge, Play, ShieldCheck, Zap, type LucideIcon } from "lucide-preact";
import type { PresetKey } from "../scanPresets";
import type { ScanStrategy } from "./useScanStrategy";
import type { ScanTargets } from "./useScanTargets";

const presets: { key: PresetKey; label: string; hint: string; icon: LucideIcon; on: string }[] = [
  {
    key: "conservative",
    label: "Conservative",
    hint: "CPU < 1%",
    icon: ShieldCheck,
    on: "border-emerald-500 bg-emerald-50 text-emerald-700 dark:bg-emerald-500/10 dark:text-emerald-300",
  },
  {
    key: "standard",
    label: "Standard",
    hint: "CPU < 2%",
    icon: Gauge,
    on: "border-indigo-500 bg-indigo-50 text-indigo-700 dark:bg-indigo-500/10 dark:text-indigo-300",
  },
  {
    key: "aggressive",
    label: "Aggressive",
    hint: "CPU < 10%",
    icon: Zap,
    on: "border-rose-500 bg-rose-50 text-rose-700 dark:bg-rose-500/10 dark:text-rose-300",
  },
];

interface StrategyStepProps {
  targets: ScanTargets;
  strategy: ScanStrategy;
  error: string | null;
  onBack: () => void;
  onStart: () => void;
}

/** The second step: the preset, the Kubernetes options, the timeout, and the start. */
export function StrategyStep({ targets, strategy, error, onBack, onStart }: StrategyStepProps) {
  const { selection, kubernetes } = targets;
  const { preset, timeout } = strategy;
  return (
    <div class="space-y-4">
      <div>
        <h3 class="font-semibold text-slate-900 dark:text-white">Scan Strategy</h3>
        <p class="text-xs text-slate-500">
          Define flagging aggression.
          {selection.length > 1 && ` Applying to ${selection.length} accounts.`}
        </p>
      </div>
      <div class="grid grid-cols-3 gap-2">
        {presets.map(({ key, label, hint, icon: Icon, on }) => (
          <button
            type="button"
            key={key}
            aria-pressed={preset === key}
            onClick={() => strategy.setPreset(key)}
            class={`flex flex-col items-center gap-1 rounded-xl border p-3 text-sm ${preset === key ? on : "border-slate-200 opacity-60 dark:border-slate-700"}`}
          >
            <Icon size={20} />
            <span class="font-semibold">{label}</span>
            <span class="text-xs">{hint}</span>
          </button>
        ))}
      </div>
      {kubernetes && (
        <div class="space-y-2 rounded-xl border border-emerald-300 bg-emerald-50 p-3 text-sm dark:border-emerald-800 dark:bg-emerald-500/10">
          <div class="font-semibold text-emerald-700 dark:text-emerald-300">Kubernetes Scan</div>
          <p class="text-xs">
            Runs locally through kubectl with your read-only kubeconfig. Credentials and cluster
            data stay on this machine.
          </p>
          <label class="block text-xs font-medium">
            Kubeconfig Path
            <input
              value={targets.kubeconfigPath}
              placeholder="~/.kube/config"
              onInput={(event) => targets.setKubeconfigPath(event.currentTarget.value)}
              class="mt-1 w-full rounded border border-slate-300 bg-white px-2 py-1 font-mono dark:border-slate-700 dark:bg-slate-900"
            />
          </label>
          <label class="block text-xs font-medium">
            Context (optional)
            <input
              value={targets.kubeContext}
              placeholder="Leave blank to use current-context"
              onInput={(event) => targets.setKubeContext(event.currentTarget.value)}
              class="mt-1 w-full rounded border border-slate-300 bg-white px-2 py-1 font-mono dark:border-slate-700 dark:bg-slate-900"
            />
          </label>
        </div>
      )}
      <div>
        <label class="flex items-center justify-between text-sm font-medium">
          <span class="flex items-center gap-1">
            <Clock size={14} /> Connection Timeout
          </span>
          <span data-testid="timeout-value">{timeout}s</span>
        </label>
        <input
          type="range"
          aria-label="Connection Timeout"
          min={5}
          max={120}
          step={5}
          value={timeout}
          onInput={(event) => strategy.setTimeoutSeconds(Number(event.currentTarget.value))}
          class="w-full"
        />
        <p class="text-xs text-slate-500">
          {timeout > 30
            ? "Extended timeout for large accounts."
            : "Standard timeout for quick scans."}
        </p>
      </div>
      {error && (
        <div
          role="alert"
          class="rounded-xl border border-rose-300 bg-rose-50 p-3 text-sm text-rose-700 dark:border-rose-800 dark:bg-rose-500/10 dark:text-rose-300"
        >
          <div class="font-semibold">Scan did not complete</div>
          <div class="whitespace-pre-wrap">{error}</div>
        </div>
      )}
      <div class="flex justify-between">
        <button
          type="button"
          onClick={onBack}
          class="rounded-lg border border-slate-300 px-4 py-2 text-sm dark:border-slate-700"
        >
          Back
        </button>
        <button
          type="button"
          onClick={onStart}
          class="flex items-center gap-1 rounded-lg bg-indigo-600 px-4 py-2 text-sm font-semibold text-white"
        >
          <Play size={16} /> Start Scan
        </button>
      </div>
    </div>
  );
}
