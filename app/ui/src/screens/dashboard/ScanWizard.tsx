import {
  Check,
  ChevronRight,
  Clock,
  Cloud,
  Gauge,
  Loader2,
  Play,
  ShieldCheck,
  Zap,
  type LucideIcon,
} from "lucide-preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { errorText } from "../../bridge/ipc";
import {
  listAwsProfiles,
  listCloudProfiles,
  updateCloudProfile,
} from "../../bridge/commands/accounts";
import { runScan } from "../../bridge/commands/scan";
import { Modal } from "../../components/Modal";
import { listen } from "../../shared/event";
import type { EnrichedFinding } from "../results/findings";
import { presetOfPolicy, presetPolicyText, type PresetKey } from "./scanPresets";

export interface SavedAccount {
  id: string;
  provider: string;
  name: string;
  credentials?: string | null;
  timeout_seconds?: number | null;
  policy_custom?: string | null;
  proxy_profile_id?: string | null;
}
interface AccountEntry extends Partial<SavedAccount> {
  id: string;
  provider: string;
  name: string;
  saved: boolean;
}
interface Progress {
  current: number;
  total: number;
  message: string;
}

interface ScanWizardProps {
  isOpen: boolean;
  onClose: () => void;
  onScanComplete: (findings: EnrichedFinding[]) => void;
  demoMode?: boolean;
}

const AWS_LOCAL = "aws_local:";
const DEMO_ENTRY: AccountEntry = {
  id: "demo",
  provider: "AWS",
  name: "Demo Environment",
  saved: false,
};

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

const steps = [
  ["select", "Target"],
  ["configure", "Strategy"],
  ["scanning", "Diagnose"],
] as const;
type Step = (typeof steps)[number][0];

async function loadEntries(): Promise<AccountEntry[]> {
  const saved = await listCloudProfiles<SavedAccount>();
  const profiles = await listAwsProfiles().catch(() => []);
  return [
    ...(saved ?? []).map((account) => ({ ...account, saved: true })),
    ...(profiles ?? []).map((profile) => ({
      id: AWS_LOCAL + profile.name,
      provider: "AWS (Local)",
      name: profile.name,
      saved: false,
    })),
  ];
}

/** The scan dialog: accounts, strategy and timeout, then the scan's progress. */
export function ScanWizard({ isOpen, onClose, onScanComplete, demoMode = false }: ScanWizardProps) {
  const [step, setStep] = useState<Step>("select");
  const [entries, setEntries] = useState<AccountEntry[]>([]);
  const [selection, setSelection] = useState<string[]>([]);
  const [kubernetes, setKubernetes] = useState(false);
  const [kubeconfigPath, setKubeconfigPath] = useState("~/.kube/config");
  const [kubeContext, setKubeContext] = useState("");
  const [aiRuntime, setAiRuntime] = useState(true);
  const [timeout, setTimeoutSeconds] = useState(10);
  const [preset, setPreset] = useState<PresetKey>("standard");
  const [progress, setProgress] = useState<Progress>({
    current: 0,
    total: 0,
    message: "Initializing...",
  });
  const [error, setError] = useState<string | null>(null);
  const latestEntries = useRef(entries);
  latestEntries.current = entries;

  // Progress arrives while the dialog is closed too: a scan goes on when the dialog is closed.
  useEffect(() => {
    let stop: (() => void) | null = null;
    let active = true;
    listen<Progress>("scan-progress", ({ payload }) => payload && setProgress(payload)).then(
      (unlisten) => (active ? (stop = unlisten) : unlisten()),
    );
    return () => {
      active = false;
      stop?.();
    };
  }, []);

  useEffect(() => {
    if (!isOpen) return;
    setStep("select");
    setSelection([]);
    setKubernetes(false);
    setKubeconfigPath("~/.kube/config");
    setKubeContext("");
    setAiRuntime(true);
    setError(null);
    if (demoMode) {
      setEntries([DEMO_ENTRY]);
      setSelection([DEMO_ENTRY.id]);
      return;
    }
    let active = true;
    loadEntries()
      .then((loaded) => {
        if (!active) return;
        setEntries(loaded);
        if (loaded.length === 1) setSelection([loaded[0].id]);
      })
      .catch((failure) => console.error("Failed to load accounts:", failure));
    return () => {
      active = false;
    };
  }, [isOpen, demoMode]);

  // The first selected saved account gives the timeout and the preset.
  useEffect(() => {
    const first = latestEntries.current.find((entry) => entry.id === selection[0]);
    if (!first?.saved) return;
    if (first.timeout_seconds) setTimeoutSeconds(first.timeout_seconds);
    if (first.policy_custom) {
      const chosen = presetOfPolicy(first.policy_custom);
      if (chosen) setPreset(chosen);
    }
  }, [selection]);

  const toggle = (id: string) => {
    setError(null);
    setSelection((current) =>
      current.includes(id) ? current.filter((value) => value !== id) : [...current, id],
    );
  };
  const allSelected = entries.length > 0 && entries.every((e) => selection.includes(e.id));
  const chosenCount = selection.length + (kubernetes ? 1 : 0) + (aiRuntime ? 1 : 0);

  const startScan = async () => {
    // A start with only the AI device option scans every saved account too (an empty selection),
    // as the AI device scan screen does: every scan replaces the stored findings.
    if (selection.length === 0 && !kubernetes && !aiRuntime) return;
    setStep("scanning");
    setError(null);
    setProgress({ current: 0, total: 10, message: "Starting scan..." });
    for (const id of selection) {
      if (id.startsWith(AWS_LOCAL) || id === DEMO_ENTRY.id) continue;
      const entry = entries.find((candidate) => candidate.id === id);
      if (!entry) continue;
      try {
        // The credentials go back as the list gave them (masked): the back end keeps the
        // stored secret for a masked value.
        await updateCloudProfile({
          id: entry.id,
          provider: entry.provider,
          name: entry.name,
          credentials: entry.credentials ?? "",
          timeout,
          policy: presetPolicyText(preset),
          proxyProfileId: entry.proxy_profile_id ?? null,
        });
      } catch (failure) {
        console.error(`Failed to save config for ${id}`, failure);
      }
    }
    try {
      const findings = await runScan({
        awsProfile: null,
        awsRegion: null,
        selectedAccounts: demoMode ? null : selection,
        demoMode,
        includeKubernetes: kubernetes,
        kubeconfigPath: kubernetes ? kubeconfigPath : null,
        kubeContext: kubernetes && kubeContext.trim() ? kubeContext.trim() : null,
        includeAiRuntime: aiRuntime,
      });
      onScanComplete(findings ?? []);
      onClose();
    } catch (failure) {
      setError(errorText(failure));
      setStep("configure");
    }
  };

  const share = progress.current / Math.max(progress.total, 1);
  const stepIndex = steps.findIndex(([key]) => key === step);

  return (
    <Modal isOpen={isOpen} onClose={onClose} title="">
      <div data-testid="scan-wizard" class="space-y-5">
        <ol class="flex items-center gap-2 pr-8" aria-label="Scan steps">
          {steps.map(([key, label], index) => (
            <li key={key} class="flex flex-1 items-center gap-2 last:flex-none">
              <span
                class={`flex size-7 shrink-0 items-center justify-center rounded-full text-xs font-bold ${index <= stepIndex ? "bg-indigo-600 text-white" : "bg-slate-200 text-slate-500 dark:bg-slate-800"}`}
              >
                {index + 1}
              </span>
              <span
                aria-current={index === stepIndex ? "step" : undefined}
                class={`text-xs font-semibold ${index === stepIndex ? "text-indigo-600 dark:text-indigo-400" : "text-slate-500"}`}
              >
                {label}
              </span>
              {index < steps.length - 1 && (
                <span
                  class={`h-1 flex-1 rounded ${index < stepIndex ? "bg-indigo-600" : "bg-slate-200 dark:bg-slate-800"}`}
                />
              )}
            </li>
          ))}
        </ol>

        {step === "select" && (
          <div class="space-y-3">
            <div class="flex items-center justify-between">
              <h3 class="font-semibold text-slate-900 dark:text-white">Select Accounts to Scan</h3>
              {!demoMode && entries.length > 0 && (
                <button
                  type="button"
                  class="text-xs font-semibold text-indigo-600 hover:underline dark:text-indigo-400"
                  onClick={() => {
                    setError(null);
                    setSelection(allSelected ? [] : entries.map((entry) => entry.id));
                  }}
                >
                  {allSelected ? "Deselect All" : "Select All"}
                </button>
              )}
            </div>
            <div class="max-h-[300px] space-y-2 overflow-y-auto">
              {entries.length === 0 ? (
                <p class="text-sm text-slate-500">
                  No accounts found. Please add one in Configuration.
                </p>
              ) : (
                entries.map((entry) => {
                  const on = selection.includes(entry.id);
                  return (
                    <button
                      type="button"
                      key={entry.id}
                      aria-pressed={on}
                      onClick={() => toggle(entry.id)}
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
                  onClick={() => {
                    setError(null);
                    setKubernetes(!kubernetes);
                  }}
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
                  onClick={() => {
                    setError(null);
                    setAiRuntime(!aiRuntime);
                  }}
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
                disabled={selection.length === 0 && !kubernetes && !aiRuntime}
                onClick={() => setStep("configure")}
                class="flex items-center gap-1 rounded-lg bg-indigo-600 px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
              >
                Next Step <ChevronRight size={16} />
                {chosenCount > 0 && <span>({chosenCount})</span>}
              </button>
            </div>
          </div>
        )}

        {step === "configure" && (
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
                  onClick={() => setPreset(key)}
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
                <div class="font-semibold text-emerald-700 dark:text-emerald-300">
                  Kubernetes Scan
                </div>
                <p class="text-xs">
                  Runs locally through kubectl with your read-only kubeconfig. Credentials and
                  cluster data stay on this machine.
                </p>
                <label class="block text-xs font-medium">
                  Kubeconfig Path
                  <input
                    value={kubeconfigPath}
                    placeholder="~/.kube/config"
                    onInput={(event) => setKubeconfigPath(event.currentTarget.value)}
                    class="mt-1 w-full rounded border border-slate-300 bg-white px-2 py-1 font-mono dark:border-slate-700 dark:bg-slate-900"
                  />
                </label>
                <label class="block text-xs font-medium">
                  Context (optional)
                  <input
                    value={kubeContext}
                    placeholder="Leave blank to use current-context"
                    onInput={(event) => setKubeContext(event.currentTarget.value)}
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
                onInput={(event) => setTimeoutSeconds(Number(event.currentTarget.value))}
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
                onClick={() => {
                  setError(null);
                  setStep("select");
                }}
                class="rounded-lg border border-slate-300 px-4 py-2 text-sm dark:border-slate-700"
              >
                Back
              </button>
              <button
                type="button"
                onClick={startScan}
                class="flex items-center gap-1 rounded-lg bg-indigo-600 px-4 py-2 text-sm font-semibold text-white"
              >
                <Play size={16} /> Start Scan
              </button>
            </div>
          </div>
        )}

        {step === "scanning" && (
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
              <p class="text-xs text-slate-500">
                Please wait while we analyze your cloud resources...
              </p>
            </div>
          </div>
        )}
      </div>
    </Modal>
  );
}

export default ScanWizard;
