import { Bot, Loader2, Play } from "lucide-preact";
import { useState } from "preact/hooks";
import { runScan } from "../bridge/commands/scan";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { aiFindingLines, aiRuntimeFindings, type WastedResource } from "./ai/aiFindings";

/** Runs a scan with the local GPU probe and lists what it found for AI runtimes. */
export default function AiDeviceScanScreen() {
  const [running, setRunning] = useState(false);
  const [error, setError] = useState("");
  const [findings, setFindings] = useState<WastedResource[]>([]);
  const [lastRun, setLastRun] = useState("");

  const run = async () => {
    setRunning(true);
    setError("");
    try {
      const answer = await runScan<WastedResource>({
        awsProfile: null,
        awsRegion: null,
        selectedAccounts: [],
        demoMode: false,
        includeKubernetes: false,
        kubeconfigPath: null,
        kubeContext: null,
        includeAiRuntime: true,
      });
      setFindings(answer ?? []);
      setLastRun(new Date().toLocaleString());
    } catch (failure) {
      setError(String(failure));
    } finally {
      setRunning(false);
    }
  };

  const shown = aiRuntimeFindings(findings);
  return (
    <PageShell>
      <div data-screen="AiDeviceScanScreen" class="space-y-8">
        <PageHeader
          title="AI Device Utilization Scan"
          subtitle="Local-first GPU runtime probe for utilization, memory pressure, and power efficiency signals."
          icon={<Bot size={22} />}
          actions={
            <button
              type="button"
              disabled={running}
              onClick={run}
              class="inline-flex items-center gap-2 rounded-lg bg-indigo-600 px-4 py-2 text-sm font-semibold text-white hover:bg-indigo-500 disabled:opacity-60"
            >
              {running ? <Loader2 size={16} class="animate-spin" /> : <Play size={16} />}
              {running ? "Scanning..." : "Run AI Device Scan"}
            </button>
          }
        />
        {error && (
          <div
            data-testid="ai-scan-error"
            class="rounded-xl border border-rose-300 bg-rose-50 p-4 text-sm break-words text-rose-800 dark:border-rose-500/40 dark:bg-rose-950 dark:text-rose-200"
          >
            {error}
          </div>
        )}
        <section class="rounded-2xl border border-slate-200 bg-white p-5 dark:border-slate-800 dark:bg-slate-900">
          <div class="mb-3 flex items-baseline justify-between gap-2">
            <h2 class="font-semibold text-slate-900 dark:text-white">Latest AI Runtime Findings</h2>
            <span class="text-xs text-slate-500 dark:text-slate-400" data-testid="ai-last-run">
              {lastRun ? `Last run: ${lastRun}` : "No scan executed yet"}
            </span>
          </div>
          {shown.length === 0 ? (
            <p class="text-sm text-slate-500 dark:text-slate-400">
              Run AI device scan to collect local GPU utilization findings.
            </p>
          ) : (
            <ul class="grid gap-2 md:grid-cols-2" data-testid="ai-findings">
              {shown.map((f, i) => {
                const { title, text } = aiFindingLines(f);
                return (
                  <li
                    key={`${f.id}-${i}`}
                    class="rounded-lg border border-slate-200 p-3 dark:border-slate-700"
                  >
                    <div class="font-bold">{title}</div>
                    <div class="text-xs text-slate-500 dark:text-slate-400">{text}</div>
                  </li>
                );
              })}
            </ul>
          )}
        </section>
      </div>
    </PageShell>
  );
}
