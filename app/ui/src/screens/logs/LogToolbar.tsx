import { Copy, FileDown } from "lucide-preact";
import { errorText } from "../../bridge/ipc";
import { plainButton } from "../../components/GuidePanel";
import { saveTextExport } from "../../shared/fileExport";
import { logRowsCsv, logRowsText, type LevelFilter } from "./systemLogs";
import type { LogView } from "./useLogView";

const fieldClass =
  "rounded-lg border border-slate-300 bg-white px-3 py-2 text-sm dark:border-slate-700 dark:bg-slate-950";

// Failures of the open, copy and export actions go to the console only.
export const quietly = (label: string, action: () => Promise<unknown>) => () => {
  action().catch((error) => console.warn(`${label} failed:`, errorText(error)));
};

/** The search, level and area filters, and the copy and export of the chosen lines. */
export function LogToolbar({ view }: { view: LogView }) {
  return (
    <div class="flex flex-wrap items-center gap-2">
      <input
        type="search"
        value={view.search}
        onInput={(event) => view.setSearch((event.target as HTMLInputElement).value)}
        placeholder="Search by message, area, event, or raw line"
        class={`${fieldClass} min-w-[18rem] flex-1`}
      />
      <select
        aria-label="Level"
        class={fieldClass}
        value={view.level}
        onChange={(event) =>
          view.setLevel((event.target as HTMLSelectElement).value as LevelFilter)
        }
      >
        <option value="all">All Levels</option>
        <option value="error">ERROR</option>
        <option value="warn">WARN</option>
        <option value="info">INFO</option>
        <option value="debug">DEBUG</option>
      </select>
      <select
        aria-label="Area"
        class={fieldClass}
        value={view.area}
        onChange={(event) => view.setArea((event.target as HTMLSelectElement).value)}
      >
        {view.areas.map((name) => (
          <option key={name} value={name}>
            {name === "all" ? "All Areas" : name}
          </option>
        ))}
      </select>
      <button
        type="button"
        class={plainButton}
        onClick={quietly("Copy", () => navigator.clipboard.writeText(logRowsText(view.output())))}
      >
        <Copy size={16} /> Copy Selected
      </button>
      <button
        type="button"
        class={plainButton}
        onClick={quietly("Export TXT", () =>
          saveTextExport(logRowsText(view.output()), "vdn-system-logs.txt"),
        )}
      >
        <FileDown size={16} /> Export TXT
      </button>
      <button
        type="button"
        class={plainButton}
        onClick={quietly("Export CSV", () =>
          saveTextExport(
            logRowsCsv(view.output()),
            "vdn-system-logs.csv",
            "text/csv;charset=utf-8;",
          ),
        )}
      >
        <FileDown size={16} /> Export CSV
      </button>
    </div>
  );
}
