import { Bot, Save } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { getSetting, saveSetting } from "../bridge/commands/settings";
import { MetricCard } from "../components/MetricCard";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { storageKeys } from "../shell/preferences";

// The API key lives in the program's protected settings, never in browser storage: the page
// hands a new key over and learns only its masked form.
const KEY_SETTING = "vdn_ai_api_key";

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, text: string) {
  try {
    localStorage.setItem(key, text);
  } catch (error) {
    console.error(`Cannot store ${key}:`, error);
  }
}

const fieldClass =
  "w-full rounded-lg border border-slate-300 bg-white px-3 py-2 text-sm dark:border-slate-700 dark:bg-slate-950";
const labelClass = "mb-1 block text-sm font-medium text-slate-700 dark:text-slate-300";
const helpClass = "mt-1 text-xs text-slate-500 dark:text-slate-400";

export default function AiSettingsScreen() {
  const [mode, setMode] = useState(() =>
    read(storageKeys.aiMode) === "hybrid_wording" ? "hybrid_wording" : "local_summary_only",
  );
  const [endpoint, setEndpoint] = useState(() => read(storageKeys.aiEndpoint) ?? "");
  const [model, setModel] = useState(() => read(storageKeys.aiModel) ?? "");
  const [allowExternal, setAllowExternal] = useState(
    () => read(storageKeys.aiAllowExternal) === "1",
  );
  const [key, setKey] = useState("");
  const [maskedKey, setMaskedKey] = useState("");
  const [keyRead, setKeyRead] = useState(false);
  const [saved, setSaved] = useState(false);
  const [error, setError] = useState("");

  useEffect(() => {
    getSetting(KEY_SETTING)
      .then((masked) => {
        setMaskedKey(masked ?? "");
        setKey(masked ?? "");
        setKeyRead(true);
      })
      .catch((failure) => setError(`Cannot read the stored API key: ${failure}`));
  }, []);

  useEffect(() => {
    if (!saved) return;
    const timer = setTimeout(() => setSaved(false), 3000);
    return () => clearTimeout(timer);
  }, [saved]);

  const save = async () => {
    setError("");
    setSaved(false);
    write(storageKeys.aiMode, mode);
    write(storageKeys.aiEndpoint, endpoint.trim());
    write(storageKeys.aiModel, model.trim());
    write(storageKeys.aiAllowExternal, allowExternal ? "1" : "0");
    try {
      // An unread stored key is left alone unless a new one was typed.
      if (!keyRead && !key.trim())
        throw "the stored key could not be read, so it was left unchanged";
      // The masked form sent back keeps the stored key; an empty field removes it.
      const next = key === maskedKey ? key : key.trim();
      await saveSetting(KEY_SETTING, next);
      const masked = (await getSetting(KEY_SETTING)) ?? "";
      setMaskedKey(masked);
      setKey(masked);
      setKeyRead(true);
      setSaved(true);
    } catch (failure) {
      setError(`Failed to store the API key: ${failure}`);
    }
  };

  return (
    <PageShell>
      <div data-screen="AiSettingsScreen" class="space-y-8">
        <PageHeader
          title="AI Runtime Settings"
          subtitle="Define how local AI device utilization scanning should behave. Current runtime scan and recommendations are local-first and do not require external models."
          icon={<Bot size={22} />}
          actions={
            <button
              type="button"
              onClick={save}
              class="inline-flex items-center gap-2 rounded-lg bg-indigo-600 px-4 py-2 text-sm font-semibold text-white hover:bg-indigo-500"
            >
              <Save size={16} /> Save
            </button>
          }
        />
        <div class="grid gap-4 md:grid-cols-3">
          <MetricCard
            label="Current Mode"
            value={mode === "local_summary_only" ? "Local Only" : "Hybrid"}
            hint="Operator-facing wording can evolve later; statistics remain locally computed first."
          />
          <MetricCard
            label="Credential Posture"
            value="Never Sent"
            hint="Cloud credentials and raw findings stay on this machine."
          />
          <MetricCard
            label="External Model"
            value={allowExternal ? "Allowed" : "Disabled"}
            hint="External models are optional and not yet required for current AI Analyst workflows."
          />
        </div>
        <div class="grid gap-5 rounded-2xl border border-slate-200 bg-white p-5 md:grid-cols-2 dark:border-slate-800 dark:bg-slate-900">
          <div>
            <label class={labelClass} for="ai-mode">
              AI Operating Mode
            </label>
            <select
              id="ai-mode"
              class={fieldClass}
              value={mode}
              onChange={(e) => setMode((e.currentTarget as HTMLSelectElement).value)}
            >
              <option value="local_summary_only">Local Summary Only</option>
              <option value="hybrid_wording">Hybrid Wording Layer</option>
            </select>
            <p class={helpClass}>
              <code>Local Summary Only</code> keeps all reasoning and wording in-app.{" "}
              <code>Hybrid Wording Layer</code> reserves a path for future OpenAI-compatible wording
              help.
            </p>
          </div>
          <div>
            <label class={labelClass} for="ai-model">
              Model Name
            </label>
            <input
              id="ai-model"
              class={fieldClass}
              placeholder="e.g. gpt-4.1-mini or local-model-name"
              value={model}
              onInput={(e) => setModel((e.currentTarget as HTMLInputElement).value)}
            />
            <p class={helpClass}>
              Stored locally now. This is preparation for a later model integration pass.
            </p>
          </div>
          <div>
            <label class={labelClass} for="ai-key">
              API Key / Token
            </label>
            <input
              id="ai-key"
              type="password"
              autocomplete="off"
              class={fieldClass}
              value={key}
              onInput={(e) => setKey((e.currentTarget as HTMLInputElement).value)}
            />
            <p class={helpClass}>
              Reserved for a later wording-assistant integration. The key stays on this machine,
              stored protected for the current user.
            </p>
          </div>
          <div class="md:col-span-2">
            <label class={labelClass} for="ai-endpoint">
              OpenAI-Compatible Endpoint
            </label>
            <input
              id="ai-endpoint"
              class={fieldClass}
              placeholder="https://llm.example.com/v1"
              value={endpoint}
              onInput={(e) => setEndpoint((e.currentTarget as HTMLInputElement).value)}
            />
            <p class={helpClass}>
              Not active yet. When enabled later, only aggregated summaries should be sent, never
              cloud credentials or raw database dumps.
            </p>
          </div>
          <label class="flex items-start gap-2 text-sm md:col-span-2">
            <input
              type="checkbox"
              checked={allowExternal}
              onChange={(e) => setAllowExternal((e.currentTarget as HTMLInputElement).checked)}
            />
            <span>
              Allow future external wording models
              <span class="block text-xs text-slate-500 dark:text-slate-400">
                This does not activate any network call today. It only records operator policy for a
                later integration pass.
              </span>
            </span>
          </label>
        </div>
        {saved && (
          <p
            class="text-sm font-medium text-emerald-700 dark:text-emerald-400"
            data-testid="ai-saved"
          >
            AI settings saved locally for this operator machine.
          </p>
        )}
        {error && (
          <p class="text-sm font-medium text-rose-700 dark:text-rose-400" data-testid="ai-error">
            {error}
          </p>
        )}
      </div>
    </PageShell>
  );
}
