import type { SystemLogRecord } from "../../bridge/commands/logs";
import { plainButton } from "../../components/GuidePanel";
import type { NavigationId } from "../../shell/navigation";
import { logRowsCsv } from "../logs/systemLogs";
import { signalArea, signalWhen } from "./support";
import { quietly, saveAndReveal } from "./supportExports";

/** The newest warning and error lines of the log file, with their exports. */
export function RuntimeSignals({
  signals,
  onNavigate,
}: {
  signals: SystemLogRecord[];
  onNavigate?: (id: NavigationId) => void;
}) {
  const exportSignalsText = () => {
    const text = signals.map((record) => record.raw).join("\n");
    if (!text.trim()) return Promise.resolve();
    return saveAndReveal(text, "vdn-support-errors.txt");
  };
  const exportSignalsCsv = () => {
    if (signals.length === 0) return Promise.resolve();
    return saveAndReveal(logRowsCsv(signals), "vdn-support-errors.csv", "text/csv;charset=utf-8;");
  };

  return (
    <section class="space-y-3 rounded-2xl border border-slate-200 bg-white p-5 dark:border-slate-800 dark:bg-slate-900">
      <div class="flex flex-wrap items-center justify-between gap-2">
        <div>
          <h2 class="font-semibold text-slate-900 dark:text-white">Recent Runtime Signals</h2>
          <p class="text-sm text-slate-500 dark:text-slate-400">
            Latest warning and error lines from `vdn.log`. Use this preview before opening the full
            system log screen.
          </p>
        </div>
        <div class="flex gap-2">
          <button type="button" class={plainButton} onClick={() => onNavigate?.("system_logs")}>
            Open System Logs
          </button>
          <button
            type="button"
            class={plainButton}
            disabled={signals.length === 0}
            onClick={quietly("Export TXT", exportSignalsText)}
          >
            Export TXT
          </button>
          <button
            type="button"
            class={plainButton}
            disabled={signals.length === 0}
            onClick={quietly("Export CSV", exportSignalsCsv)}
          >
            Export CSV
          </button>
        </div>
      </div>
      {signals.length === 0 ? (
        <p class="text-sm text-slate-500 dark:text-slate-400">
          No recent warning or error lines found in the active system log.
        </p>
      ) : (
        <ul class="space-y-2" data-testid="support-signals">
          {signals.map((record) => (
            <li
              key={record.line_number}
              data-line={record.line_number}
              class="rounded-lg border border-slate-200 px-3 py-2 dark:border-slate-700"
            >
              <div class="text-xs font-semibold tracking-wider uppercase">
                <span
                  class={
                    record.level === "error"
                      ? "text-rose-700 dark:text-rose-400"
                      : "text-amber-700 dark:text-amber-400"
                  }
                >
                  {record.level}
                </span>{" "}
                · {signalArea(record)} · {signalWhen(record)}
              </div>
              <div class="font-mono text-xs break-all whitespace-pre-wrap">
                {record.message || record.raw}
              </div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
