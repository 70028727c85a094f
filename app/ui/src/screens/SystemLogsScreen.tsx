import { Copy, ExternalLink, FileDown, FileText, FolderOpen, RefreshCw } from "lucide-preact";
import { useCallback, useEffect, useLayoutEffect, useMemo, useState } from "preact/hooks";
import { errorText } from "../bridge/ipc";
import { openSystemLogFile, openSystemLogLocation, readSystemLogs } from "../bridge/commands/logs";
import { GuidePanel, plainButton, primaryButton } from "../components/GuidePanel";
import { MetricCard } from "../components/MetricCard";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { saveTextExport } from "../shared/fileExport";
import {
  LOG_PAGE_SIZE,
  areaChoices,
  formatLogFileSize,
  levelCounts,
  logPage,
  logRowsCsv,
  logRowsText,
  logUpdatedText,
  matchLogRecords,
  rowsForOutput,
  toggleAllOnPage,
  type LevelFilter,
  type SystemLogResponse,
} from "./logs/systemLogs";

const levelBadge = (level: string) =>
  level === "error"
    ? "bg-rose-100 text-rose-700 dark:bg-rose-500/15 dark:text-rose-300"
    : level === "warn"
      ? "bg-amber-100 text-amber-700 dark:bg-amber-500/15 dark:text-amber-300"
      : "bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300";

const fieldClass =
  "rounded-lg border border-slate-300 bg-white px-3 py-2 text-sm dark:border-slate-700 dark:bg-slate-950";

// Failures of the open, copy and export actions go to the console only.
const quietly = (label: string, action: () => Promise<unknown>) => () => {
  action().catch((error) => console.warn(`${label} failed:`, errorText(error)));
};

export default function SystemLogsScreen() {
  const [response, setResponse] = useState<SystemLogResponse | null>(null);
  const [search, setSearch] = useState("");
  const [level, setLevel] = useState<LevelFilter>("all");
  const [area, setArea] = useState("all");
  const [page, setPage] = useState(1);
  const [selection, setSelection] = useState<Set<number>>(new Set());
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);

  const load = useCallback(async () => {
    setLoading(true);
    setLoadError(null);
    try {
      setResponse(await readSystemLogs());
      setSelection(new Set());
    } catch (error) {
      setLoadError(errorText(error));
    } finally {
      setLoading(false);
    }
  }, []);
  useEffect(() => {
    load();
  }, [load]);
  // A new filter or a new answer starts again from page 1 with nothing selected, before the next
  // paint: a row ticked as soon as the rows show is not then cleared.
  useLayoutEffect(() => {
    setPage(1);
    setSelection(new Set());
  }, [search, level, area, response]);

  const records = response?.records ?? [];
  const areas = useMemo(() => areaChoices(records), [records]);
  const matched = useMemo(
    () => matchLogRecords(records, { level, area, search }),
    [records, level, area, search],
  );
  const { pageCount, current, rows } = logPage(matched, page);
  useEffect(() => {
    if (page > pageCount) setPage(pageCount);
  }, [page, pageCount]);
  const counts = levelCounts(matched);
  const selectedRows = rows.filter((row) => selection.has(row.line_number));
  const allSelected = rows.length > 0 && selectedRows.length === rows.length;
  const output = () => rowsForOutput(selection, rows);
  const overview = response?.overview;

  const toggle = (line: number) =>
    setSelection((previous) => {
      const next = new Set(previous);
      if (next.has(line)) next.delete(line);
      else next.add(line);
      return next;
    });
  const goTo = (next: number) => setPage(next);

  const chips: readonly [LevelFilter, string, number][] = [
    ["all", "All", rows.length],
    ["error", "Errors", counts.errors],
    ["warn", "Warnings", counts.warnings],
    ["info", "Info", counts.info],
  ];

  return (
    <PageShell maxWidthClassName="max-w-none">
      <div data-screen="SystemLogsScreen" class="space-y-6">
        <PageHeader
          title="System Logs"
          subtitle="Inspect `vdn.log` without leaving the app. This is the first place to check startup failures, proxy issues, and runtime exits."
          icon={<FileText size={22} />}
          actions={
            <>
              <button type="button" class={plainButton} onClick={load} disabled={loading}>
                <RefreshCw size={16} class={loading ? "animate-spin" : ""} /> Refresh
              </button>
              <button
                type="button"
                class={plainButton}
                onClick={quietly("Open Location", openSystemLogLocation)}
              >
                <FolderOpen size={16} /> Open Location
              </button>
              <button
                type="button"
                class={primaryButton}
                onClick={quietly("Open Raw File", openSystemLogFile)}
              >
                <ExternalLink size={16} /> Open Raw File
              </button>
            </>
          }
        />
        {loadError !== null && (
          <div
            role="alert"
            class="rounded-xl border border-rose-200 bg-rose-50 px-4 py-3 text-sm text-rose-800 dark:border-rose-500/30 dark:bg-rose-500/10 dark:text-rose-300"
          >
            <div class="font-semibold">Unable to load system logs</div>
            <div>{loadError}</div>
          </div>
        )}
        <div class="grid gap-4 md:grid-cols-4">
          <MetricCard
            label="Log File"
            value={overview?.exists ? "Present" : "Missing"}
            hint={<span class="break-all">{overview?.path ?? "No log path resolved"}</span>}
          />
          <MetricCard
            label="File Size"
            value={formatLogFileSize(overview?.size_bytes ?? 0)}
            hint="Current active log size"
          />
          <MetricCard
            label="Entries"
            value={overview?.total_lines ?? 0}
            hint="Parsed lines in the active log file"
          />
          <MetricCard
            label="Error Lines"
            value={overview?.error_lines ?? 0}
            hint={`Last updated ${logUpdatedText(overview?.updated_at)}`}
          />
        </div>
        <div class="flex flex-wrap gap-2" data-testid="level-chips">
          {chips.map(([value, label, n]) => (
            <button
              type="button"
              key={value}
              aria-pressed={level === value}
              onClick={() => setLevel(value)}
              class={`rounded-full px-3 py-1 text-xs font-semibold ${level === value ? "bg-indigo-600 text-white" : "bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-200"}`}
            >
              {label} {n}
            </button>
          ))}
        </div>
        <GuidePanel
          columns={[
            [
              "Best Use",
              "Start here when startup, proxy, update, or runtime behavior looks wrong and you need the raw machine trail.",
            ],
            [
              "Current Slice",
              `${rows.length} visible rows, ${counts.errors} errors, ${counts.warnings} warnings. ${selectedRows.length ? `${selectedRows.length} selected for copy/export.` : "No rows selected yet."}`,
            ],
            [
              "Operator Workflow",
              "Filter by area or level, copy the relevant lines, then move to Audit Log if you need operator accountability around the same event.",
            ],
          ]}
        />
        <section class="space-y-3 rounded-2xl border border-slate-200 bg-white p-4 dark:border-slate-800 dark:bg-slate-900">
          <div class="flex flex-wrap items-center gap-2">
            <input
              type="search"
              value={search}
              onInput={(event) => setSearch((event.target as HTMLInputElement).value)}
              placeholder="Search by message, area, event, or raw line"
              class={`${fieldClass} min-w-[18rem] flex-1`}
            />
            <select
              aria-label="Level"
              class={fieldClass}
              value={level}
              onChange={(event) =>
                setLevel((event.target as HTMLSelectElement).value as LevelFilter)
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
              value={area}
              onChange={(event) => setArea((event.target as HTMLSelectElement).value)}
            >
              {areas.map((name) => (
                <option key={name} value={name}>
                  {name === "all" ? "All Areas" : name}
                </option>
              ))}
            </select>
            <button
              type="button"
              class={plainButton}
              onClick={quietly("Copy", () => navigator.clipboard.writeText(logRowsText(output())))}
            >
              <Copy size={16} /> Copy Selected
            </button>
            <button
              type="button"
              class={plainButton}
              onClick={quietly("Export TXT", () =>
                saveTextExport(logRowsText(output()), "vdn-system-logs.txt"),
              )}
            >
              <FileDown size={16} /> Export TXT
            </button>
            <button
              type="button"
              class={plainButton}
              onClick={quietly("Export CSV", () =>
                saveTextExport(
                  logRowsCsv(output()),
                  "vdn-system-logs.csv",
                  "text/csv;charset=utf-8;",
                ),
              )}
            >
              <FileDown size={16} /> Export CSV
            </button>
          </div>
          <div
            class="flex flex-wrap items-center gap-4 text-xs text-slate-500"
            data-testid="log-counters"
          >
            <span>Page Rows {rows.length}</span>
            <span>Matched {matched.length}</span>
            <span>Selected {selectedRows.length}</span>
            <span>
              Copy and export use selected rows first; if nothing is selected, they use the current
              page.
            </span>
          </div>
          <div class="max-h-[calc(100vh-21rem)] overflow-auto rounded-lg border border-slate-200 dark:border-slate-800">
            <table class="w-full text-sm" data-testid="log-table">
              <thead class="sticky top-0 bg-slate-50 text-left text-xs text-slate-500 uppercase dark:bg-slate-800">
                <tr>
                  <th class="px-3 py-2">
                    <input
                      type="checkbox"
                      aria-label="Select page rows"
                      checked={allSelected}
                      onChange={() => setSelection(toggleAllOnPage(selection, rows))}
                    />
                  </th>
                  <th class="px-3 py-2">Time</th>
                  <th class="px-3 py-2">Level</th>
                  <th class="px-3 py-2">Area</th>
                  <th class="px-3 py-2">Event</th>
                  <th class="px-3 py-2">Message</th>
                </tr>
              </thead>
              <tbody>
                {rows.length === 0 ? (
                  <tr>
                    <td colSpan={6} class="px-3 py-8 text-center text-slate-500">
                      No log lines matched the current filters.
                    </td>
                  </tr>
                ) : (
                  rows.map((row) => (
                    <tr
                      key={row.line_number}
                      data-line={row.line_number}
                      class="border-t border-slate-100 align-top dark:border-slate-800"
                    >
                      <td class="px-3 py-2">
                        <input
                          type="checkbox"
                          aria-label={`Select line ${row.line_number}`}
                          checked={selection.has(row.line_number)}
                          onChange={() => toggle(row.line_number)}
                        />
                      </td>
                      <td class="px-3 py-2 font-mono text-xs whitespace-nowrap">
                        {row.timestamp || "-"}
                      </td>
                      <td class="px-3 py-2">
                        <span
                          class={`rounded px-2 py-0.5 text-xs font-semibold ${levelBadge(row.level)}`}
                        >
                          {row.level.toUpperCase()}
                        </span>
                      </td>
                      <td class="px-3 py-2 text-xs">{row.area}</td>
                      <td class="px-3 py-2 font-mono text-xs break-words">{row.event}</td>
                      <td class="px-3 py-2 font-mono text-xs break-all whitespace-pre-wrap">
                        {row.message}
                      </td>
                    </tr>
                  ))
                )}
              </tbody>
            </table>
          </div>
          <div class="flex items-center justify-between text-sm">
            <span data-testid="log-page">
              Showing page {current} of {pageCount} · {LOG_PAGE_SIZE} rows per page
            </span>
            <div class="flex gap-2">
              <button
                type="button"
                class={plainButton}
                disabled={current <= 1}
                onClick={() => goTo(current - 1)}
              >
                Previous
              </button>
              <button
                type="button"
                class={plainButton}
                disabled={current >= pageCount}
                onClick={() => goTo(current + 1)}
              >
                Next
              </button>
            </div>
          </div>
        </section>
      </div>
    </PageShell>
  );
}
