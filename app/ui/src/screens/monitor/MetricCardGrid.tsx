import type { MonitorMetric } from "../../bridge/commands/monitor";
import { cpuTone, formatAgo, sourceBadge, statusDot } from "./monitor";

const dotClass = {
  live: "animate-pulse bg-emerald-500",
  failing: "bg-rose-500",
  neutral: "bg-slate-400",
} as const;
const cpuClass = { high: "text-rose-600", low: "text-emerald-600", normal: "" } as const;

/** One card per visible metric row: where it is, its status, CPU, network and age. */
export function MetricCardGrid({
  rows,
  collecting,
  now,
}: {
  rows: readonly MonitorMetric[];
  collecting: boolean;
  now: number;
}) {
  if (rows.length === 0 && !collecting) {
    return (
      <div class="rounded-2xl border border-dashed border-slate-300 p-10 text-center dark:border-slate-700">
        <div class="font-semibold text-slate-800 dark:text-slate-100">No Health Metrics Yet</div>
        <p class="mt-1 text-sm text-slate-500">
          Connect accounts and run scan or refresh metrics to build your health timeline.
        </p>
      </div>
    );
  }
  return (
    <div class="grid gap-4 md:grid-cols-2 xl:grid-cols-3" data-testid="metric-cards">
      {rows.map((row, index) => {
        const cpu = row.cpu_utilization;
        const net = row.network_in_mb;
        const title = row.name || row.id;
        return (
          <article
            key={`${row.id}-${index}`}
            data-metric-id={row.id}
            class="rounded-2xl border border-slate-200 bg-white p-4 text-sm dark:border-slate-800 dark:bg-slate-900"
          >
            <div class="flex items-center justify-between text-xs text-slate-500">
              <span>
                {row.provider} • {row.region}
              </span>
              <span
                data-dot={statusDot(row.status)}
                class={`size-2.5 rounded-full ${dotClass[statusDot(row.status)]}`}
              />
            </div>
            <div class="mt-1 flex items-center justify-between gap-2">
              <div class="truncate font-semibold text-slate-900 dark:text-white" title={title}>
                {title}
              </div>
              <span class="rounded-full bg-slate-100 px-2 py-0.5 text-xs dark:bg-slate-800">
                {sourceBadge(row.source)}
              </span>
            </div>
            <div class="truncate font-mono text-xs text-slate-500">{row.id}</div>
            <div class="text-xs text-slate-500">
              {row.resource_type} • {row.status}
            </div>
            {row.account_id && <div class="text-xs text-slate-500">Account: {row.account_id}</div>}
            <div class="mt-2 grid grid-cols-2 gap-2">
              <div>
                <div class="text-xs text-slate-500">CPU Avg</div>
                <div
                  class={`font-semibold ${typeof cpu === "number" ? cpuClass[cpuTone(cpu)] : ""}`}
                >
                  {typeof cpu === "number" ? `${cpu.toFixed(1)}%` : "-"}
                </div>
              </div>
              <div>
                <div class="text-xs text-slate-500">Net In</div>
                <div class="font-semibold">
                  {typeof net === "number" ? `${net.toFixed(1)} MB` : "-"}
                </div>
              </div>
            </div>
            {Number(row.updated_at) > 0 && (
              <div class="mt-2 text-xs text-slate-400">
                Updated {formatAgo(Math.max(0, now - Number(row.updated_at)))}
              </div>
            )}
          </article>
        );
      })}
    </div>
  );
}
