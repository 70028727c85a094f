import { Calendar, CalendarDays, ChevronLeft, ChevronRight, ClipboardList, X } from "lucide-preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { getAuditLogs, type AuditLog } from "../bridge/commands/logs";
import { GuidePanel } from "../components/GuidePanel";
import { MetricCard } from "../components/MetricCard";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import {
  AUDIT_PAGE_SIZE,
  auditFigures,
  auditLoadError,
  canonicalDay,
  dayBounds,
  formatAuditTime,
  parseAuditDateInput,
  todayText,
  visibleAuditRows,
  type ActionFilter,
  type LocalDay,
} from "./logs/auditLog";

interface InitialFilter {
  filter?: string;
}

const actionOptions: readonly [ActionFilter, string][] = [
  ["ALL", "All Actions"],
  ["SCAN", "Scans"],
  ["CLEANUP", "Cleanups"],
  ["CONNECT", "Connections"],
  ["CONFIG", "Config Changes"],
];

const badgeClass = (action: string) =>
  action === "CLEANUP"
    ? "bg-rose-100 text-rose-700 dark:bg-rose-500/15 dark:text-rose-300"
    : action === "SCAN"
      ? "bg-indigo-100 text-indigo-700 dark:bg-indigo-500/15 dark:text-indigo-300"
      : "bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-300";

const isCleanup = (filter: InitialFilter | undefined) => filter?.filter === "cleanup";

export default function LogsScreen({ initialFilter }: { initialFilter?: InitialFilter }) {
  const [rows, setRows] = useState<AuditLog[]>([]);
  const [loadError, setLoadError] = useState("");
  const [page, setPage] = useState(1);
  const [day, setDay] = useState<LocalDay | null>(null);
  const [dayText, setDayText] = useState("");
  const [action, setAction] = useState<ActionFilter>(isCleanup(initialFilter) ? "CLEANUP" : "ALL");
  const picker = useRef<HTMLInputElement>(null);
  const latestLoad = useRef(0);

  useEffect(() => {
    if (isCleanup(initialFilter)) setAction("CLEANUP");
  }, [initialFilter]);

  const dayKey = day ? canonicalDay(day) : "";
  useEffect(() => {
    const ticket = ++latestLoad.current;
    const { dateFrom, dateTo } = dayBounds(day);
    getAuditLogs(dateFrom, dateTo, page)
      .then((answer) => {
        if (ticket !== latestLoad.current) return;
        setRows(answer ?? []);
        setLoadError("");
      })
      .catch((failure) => {
        if (ticket !== latestLoad.current) return;
        console.error("Failed to load audit logs:", failure);
        setLoadError(auditLoadError(failure));
        setRows([]);
      });
  }, [page, dayKey]);

  const typeDay = (text: string) => {
    setDayText(text);
    setDay(parseAuditDateInput(text));
    setPage(1);
  };
  const leaveDay = () => {
    if (!dayText.trim()) {
      setDay(null);
      setDayText("");
      return;
    }
    const parsed = parseAuditDateInput(dayText);
    if (parsed) setDayText(canonicalDay(parsed));
  };
  const clearDay = () => {
    setDay(null);
    setDayText("");
    setPage(1);
  };
  const pick = (value: string) => {
    const parsed = parseAuditDateInput(value);
    if (!parsed) return clearDay();
    setDay(parsed);
    setDayText(canonicalDay(parsed));
    setPage(1);
  };

  const visible = visibleAuditRows(rows, action);
  const figures = auditFigures(rows, visible);
  const lastEventText = formatAuditTime(figures.lastEvent);

  return (
    <PageShell maxWidthClassName="max-w-none">
      <div data-screen="LogsScreen" class="space-y-6">
        <PageHeader
          title="Audit Log"
          subtitle="Track operator actions, cleanups, scans, and configuration changes."
          icon={<ClipboardList size={22} />}
          actions={
            <>
              <select
                aria-label="Action filter"
                value={action}
                onChange={(event) =>
                  setAction((event.target as HTMLSelectElement).value as ActionFilter)
                }
                class="rounded-lg border border-slate-300 bg-white px-3 py-2 text-sm dark:border-slate-700 dark:bg-slate-950"
              >
                {actionOptions.map(([value, label]) => (
                  <option key={value} value={value}>
                    {label}
                  </option>
                ))}
              </select>
              <div class="relative flex items-center">
                <Calendar size={16} class="pointer-events-none absolute left-3 text-slate-400" />
                <input
                  type="text"
                  inputMode="numeric"
                  aria-label="Day"
                  placeholder="YYYY-MM-DD"
                  value={dayText}
                  onInput={(event) => typeDay((event.target as HTMLInputElement).value)}
                  onBlur={leaveDay}
                  class="w-48 rounded-lg border border-slate-300 bg-white py-2 pr-20 pl-9 text-sm dark:border-slate-700 dark:bg-slate-950"
                />
                {day && (
                  <button
                    type="button"
                    onClick={clearDay}
                    class="absolute right-9 rounded px-1 text-xs text-slate-500 hover:text-slate-900 dark:hover:text-white"
                  >
                    <X size={12} class="inline" /> Clear
                  </button>
                )}
                <button
                  type="button"
                  title="Open calendar"
                  aria-label="Open calendar"
                  onClick={() => {
                    const input = picker.current;
                    if (!input) return;
                    try {
                      input.showPicker();
                    } catch {
                      input.click();
                    }
                  }}
                  class="absolute right-2 rounded p-1 text-slate-500 hover:text-slate-900 dark:hover:text-white"
                >
                  <CalendarDays size={16} />
                </button>
                <input
                  ref={picker}
                  type="date"
                  tabIndex={-1}
                  aria-hidden="true"
                  data-testid="day-picker"
                  max={todayText()}
                  value={dayKey}
                  onChange={(event) => pick((event.target as HTMLInputElement).value)}
                  class="pointer-events-none absolute right-0 bottom-0 h-0 w-0 opacity-0"
                />
              </div>
            </>
          }
        />
        <div class="grid gap-4 md:grid-cols-4">
          <MetricCard
            label="Visible Rows"
            value={visible.length}
            hint="Rows after current action and date filters."
          />
          <MetricCard
            label="Scans"
            value={figures.scans}
            hint="Visible scan runs in the current slice."
          />
          <MetricCard
            label="Changes"
            value={figures.configs}
            hint={`${figures.cleanups} cleanup events visible in the current slice.`}
          />
          <MetricCard
            label="Last Event"
            value={figures.lastEvent === null ? "None" : lastEventText.slice(11)}
            hint={lastEventText}
          />
        </div>
        <GuidePanel
          columns={[
            [
              "What This Tracks",
              "Operator actions such as scans, cleanups, connection checks, and configuration changes.",
            ],
            [
              "Best Pairing",
              "Use Audit Log for accountability and use System Logs when you need runtime failure details.",
            ],
            [
              "Current Slice",
              `${action === "ALL" ? "Showing all action families." : `Focused on ${action.toLowerCase()} events.`} ${day ? "A date filter is active." : "No date filter is active."}`,
            ],
          ]}
        />
        {loadError && (
          <div
            role="alert"
            class="rounded-xl bg-amber-50 px-4 py-3 text-sm text-amber-800 dark:bg-amber-500/10 dark:text-amber-300"
          >
            {loadError}
          </div>
        )}
        <div class="overflow-hidden rounded-2xl border border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900">
          <div class="max-h-[calc(100vh-24rem)] overflow-auto">
            <table class="w-full text-sm" data-testid="audit-table">
              <thead class="sticky top-0 bg-slate-50 text-left text-xs text-slate-500 uppercase dark:bg-slate-800">
                <tr>
                  <th class="px-4 py-2">Timestamp</th>
                  <th class="px-4 py-2">Action</th>
                  <th class="px-4 py-2">Target</th>
                  <th class="px-4 py-2">Details</th>
                </tr>
              </thead>
              <tbody>
                {visible.length === 0 ? (
                  <tr>
                    <td colSpan={4} class="px-4 py-8 text-center text-slate-500">
                      No logs found for this period.
                    </td>
                  </tr>
                ) : (
                  visible.map((row) => (
                    <tr
                      key={row.id}
                      data-audit-id={row.id}
                      class="border-t border-slate-100 dark:border-slate-800"
                    >
                      <td class="px-4 py-2 font-mono text-xs whitespace-nowrap">
                        {formatAuditTime(row.created_at)}
                      </td>
                      <td class="px-4 py-2">
                        <span
                          class={`rounded-full px-2 py-0.5 text-xs font-semibold ${badgeClass(row.action)}`}
                        >
                          {row.action}
                        </span>
                      </td>
                      <td class="px-4 py-2 break-all">{row.target}</td>
                      <td class="px-4 py-2 break-words text-slate-600 dark:text-slate-300">
                        {row.details}
                      </td>
                    </tr>
                  ))
                )}
              </tbody>
            </table>
          </div>
          <div class="flex items-center justify-between border-t border-slate-200 px-4 py-3 text-sm dark:border-slate-800">
            <span data-testid="audit-page">
              Showing page {page} ({AUDIT_PAGE_SIZE} items/page)
            </span>
            <div class="flex gap-2">
              <button
                type="button"
                aria-label="Previous page"
                disabled={page <= 1}
                onClick={() => setPage((p) => Math.max(1, p - 1))}
                class="rounded-lg border border-slate-300 p-2 disabled:opacity-40 dark:border-slate-700"
              >
                <ChevronLeft size={16} />
              </button>
              <button
                type="button"
                aria-label="Next page"
                disabled={rows.length < AUDIT_PAGE_SIZE}
                onClick={() => setPage((p) => p + 1)}
                class="rounded-lg border border-slate-300 p-2 disabled:opacity-40 dark:border-slate-700"
              >
                <ChevronRight size={16} />
              </button>
            </div>
          </div>
        </div>
      </div>
    </PageShell>
  );
}
