import { ExternalLink, FileText, FolderOpen, RefreshCw } from "lucide-preact";
import { openSystemLogFile, openSystemLogLocation } from "../bridge/commands/logs";
import { GuidePanel, plainButton, primaryButton } from "../components/GuidePanel";
import { MetricCard } from "../components/MetricCard";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { LogPager } from "./logs/LogPager";
import { LogTable } from "./logs/LogTable";
import { LogToolbar, quietly } from "./logs/LogToolbar";
import { formatLogFileSize, logUpdatedText, type LevelFilter } from "./logs/systemLogs";
import { useLogView } from "./logs/useLogView";
import { useSystemLogs } from "./logs/useSystemLogs";

/** The program's own log file: its overview, then its lines filtered, paged, copied, exported. */
export default function SystemLogsScreen() {
  const logs = useSystemLogs();
  const view = useLogView(logs.response);
  const overview = logs.response?.overview;
  const { counts, rows, selectedRows } = view;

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
              <button type="button" class={plainButton} onClick={logs.load} disabled={logs.loading}>
                <RefreshCw size={16} class={logs.loading ? "animate-spin" : ""} /> Refresh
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
        {logs.loadError !== null && (
          <div
            role="alert"
            class="rounded-xl border border-rose-200 bg-rose-50 px-4 py-3 text-sm text-rose-800 dark:border-rose-500/30 dark:bg-rose-500/10 dark:text-rose-300"
          >
            <div class="font-semibold">Unable to load system logs</div>
            <div>{logs.loadError}</div>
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
              aria-pressed={view.level === value}
              onClick={() => view.setLevel(value)}
              class={`rounded-full px-3 py-1 text-xs font-semibold ${view.level === value ? "bg-indigo-600 text-white" : "bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-200"}`}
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
          <LogToolbar view={view} />
          <div
            class="flex flex-wrap items-center gap-4 text-xs text-slate-500"
            data-testid="log-counters"
          >
            <span>Page Rows {rows.length}</span>
            <span>Matched {view.matched.length}</span>
            <span>Selected {selectedRows.length}</span>
            <span>
              Copy and export use selected rows first; if nothing is selected, they use the current
              page.
            </span>
          </div>
          <LogTable view={view} />
          <LogPager current={view.current} pageCount={view.pageCount} onShow={view.goTo} />
        </section>
      </div>
    </PageShell>
  );
}
