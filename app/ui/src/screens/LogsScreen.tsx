import { ClipboardList } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { GuidePanel } from "../components/GuidePanel";
import { MetricCard } from "../components/MetricCard";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { AuditDayFilter } from "./logs/AuditDayFilter";
import { AuditTable } from "./logs/AuditTable";
import {
  auditFigures,
  formatAuditTime,
  visibleAuditRows,
  type ActionFilter,
} from "./logs/auditLog";
import { useAuditLog } from "./logs/useAuditLog";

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

const isCleanup = (filter: InitialFilter | undefined) => filter?.filter === "cleanup";

export default function LogsScreen({ initialFilter }: { initialFilter?: InitialFilter }) {
  const audit = useAuditLog();
  const { rows, loadError, page, setPage, day } = audit;
  const [action, setAction] = useState<ActionFilter>(isCleanup(initialFilter) ? "CLEANUP" : "ALL");

  useEffect(() => {
    if (isCleanup(initialFilter)) setAction("CLEANUP");
  }, [initialFilter]);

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
              <AuditDayFilter audit={audit} />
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
        <AuditTable visible={visible} rows={rows} page={page} setPage={setPage} />
      </div>
    </PageShell>
  );
}
