import { Coins, Moon, Palette, Save, Sun, Type } from "lucide-preact";
import { useLayoutEffect, useState } from "preact/hooks";
import { saveSetting } from "../../bridge/commands/settings";
import { MetricCard } from "../../components/MetricCard";
import { emit } from "../../shared/event";
import { applyStoredAppearance, storageKeys } from "../../shell/preferences";
import {
  cardClass,
  inputClass,
  labelClass,
  primaryButton,
  SectionHeading,
  Spinner,
  value,
} from "./controls";
import { pause, settingsErrorText } from "./model";
import type { SectionProps } from "./section";

export const CURRENCIES = [
  { value: "USD", label: "USD ($)" },
  { value: "EUR", label: "EUR (€)" },
  { value: "GBP", label: "GBP (£)" },
  { value: "CNY", label: "CNY (¥)" },
  { value: "JPY", label: "JPY (¥)" },
];

const FONT_SIZES = [
  { value: "small", label: "Small (16px)" },
  { value: "medium", label: "Medium (18px)" },
  { value: "large", label: "Large (20px)" },
];

function readStorage(key: string, fallback: string): string {
  try {
    return localStorage.getItem(key) ?? fallback;
  } catch {
    return fallback;
  }
}

function store(key: string, text: string) {
  try {
    localStorage.setItem(key, text);
  } catch (error) {
    console.error(`Cannot store ${key}:`, error);
  }
  applyStoredAppearance();
}

export function PreferencesSection({ stored, showMessage }: SectionProps) {
  const [theme, setTheme] = useState(() => readStorage(storageKeys.theme, "dark"));
  const [fontSize, setFontSize] = useState(() => readStorage(storageKeys.fontSize, "medium"));
  const [currency, setCurrency] = useState("USD");
  const [rate, setRate] = useState("");
  const [saving, setSaving] = useState(false);

  // Applied before the next paint, so the loaded values and the idle screen show together.
  useLayoutEffect(() => {
    if (stored.currency) setCurrency(stored.currency);
    if (stored.currencyRate) setRate(stored.currencyRate);
  }, [stored]);

  const chooseTheme = (next: string) => {
    setTheme(next);
    store(storageKeys.theme, next);
  };
  const chooseFont = (next: string) => {
    setFontSize(next);
    store(storageKeys.fontSize, next);
  };

  const save = async () => {
    setSaving(true);
    try {
      await pause(600);
      await saveSetting("currency", currency);
      await saveSetting("currency_rate", currency === "USD" ? "" : rate);
      await emit("settings-changed");
      showMessage("Display preferences saved!");
    } catch (error) {
      showMessage(`Failed to save: ${settingsErrorText(error)}`, "error");
    } finally {
      setSaving(false);
    }
  };

  const choice = (selected: boolean) =>
    `inline-flex items-center gap-2 rounded-lg border px-4 py-2 text-sm font-medium ${
      selected
        ? "border-indigo-500 bg-indigo-50 text-indigo-700 dark:bg-indigo-500/15 dark:text-indigo-200"
        : "border-slate-300 text-slate-700 hover:bg-slate-100 dark:border-slate-700 dark:text-slate-300 dark:hover:bg-slate-800"
    }`;

  return (
    <section class="space-y-6" data-section-body="appearance">
      <div class="grid gap-4 md:grid-cols-3">
        <MetricCard
          label="Theme"
          value={theme === "dark" ? "Dark" : "Light"}
          hint="Operator display mode"
          icon={<Palette size={18} />}
        />
        <MetricCard
          label="Font Size"
          value={fontSize}
          hint="Default UI density"
          icon={<Type size={18} />}
        />
        <MetricCard
          label="Currency"
          value={currency}
          hint="Used for UI and exported reports"
          icon={<Coins size={18} />}
        />
      </div>
      <div class={`${cardClass} space-y-6`}>
        <SectionHeading title="Display & Localization" />
        <div>
          <span class={labelClass}>Theme</span>
          <div class="flex gap-2">
            <button
              type="button"
              aria-pressed={theme !== "dark"}
              class={choice(theme !== "dark")}
              onClick={() => chooseTheme("light")}
            >
              <Sun size={16} /> Light
            </button>
            <button
              type="button"
              aria-pressed={theme === "dark"}
              class={choice(theme === "dark")}
              onClick={() => chooseTheme("dark")}
            >
              <Moon size={16} /> Dark
            </button>
          </div>
        </div>
        <div class="max-w-[28rem] space-y-2">
          <label class={labelClass} for="pref-currency">
            Display Currency (Reports & UI)
          </label>
          <p class="text-xs text-slate-500 dark:text-slate-400">
            This changes cost display in dashboards and exported reports only. It does not change
            your real cloud billing currency.
          </p>
          <select
            id="pref-currency"
            class={inputClass}
            value={currency}
            onChange={(e) => {
              setCurrency(value(e));
              setRate("");
            }}
          >
            {CURRENCIES.map((c) => (
              <option key={c.value} value={c.value}>
                {c.label}
              </option>
            ))}
          </select>
          {currency !== "USD" && (
            <>
              <label class={labelClass} for="pref-rate">
                Custom Rate (Optional)
              </label>
              <input
                id="pref-rate"
                type="number"
                step="0.01"
                placeholder="1 USD = ?"
                class={inputClass}
                value={rate}
                onInput={(e) => setRate(value(e))}
              />
            </>
          )}
        </div>
        <div>
          <span class={labelClass}>Font Size</span>
          <div class="flex flex-wrap gap-2">
            {FONT_SIZES.map((f) => (
              <button
                key={f.value}
                type="button"
                aria-pressed={fontSize === f.value}
                class={choice(fontSize === f.value)}
                onClick={() => chooseFont(f.value)}
              >
                {f.label}
              </button>
            ))}
          </div>
        </div>
        <button type="button" class={primaryButton} disabled={saving} onClick={save}>
          {saving ? <Spinner /> : <Save size={16} />}
          {saving ? "Saving..." : "Save Preferences"}
        </button>
      </div>
    </section>
  );
}
