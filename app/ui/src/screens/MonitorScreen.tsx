import { Activity, RefreshCw, Search } from "lucide-preact";
import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import { errorText } from "../bridge/ipc";
import {
  collectMetrics,
  getMonitorSnapshots,
  getResourceMetrics,
} from "../bridge/commands/monitor";
import { CustomSelect } from "../components/CustomSelect";
import { GuidePanel, buttonBase, primaryButton } from "../components/GuidePanel";
import { LazyChart } from "../components/LazyChart";
import { MetricCard } from "../components/MetricCard";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { SectionCard } from "../components/SectionCard";
import { chartTickLimit, formatChartTimeLabel } from "../shared/chartWindow";
import { cloudProviderFilterOptions } from "../shared/cloudProviders";
import { isDemoMode } from "../shell/preferences";
import {
  AUTO_REFRESH_SECONDS,
  CLOCK_TICK_SECONDS,
  cpuBucketColours,
  cpuBucketLabels,
  cpuBuckets,
  cpuTone,
  formatAgo,
  freshness,
  monitorWindows,
  providerFootprint,
  signalCounts,
  sourceBadge,
  statusDot,
  visibleMetrics,
  type MonitorMetric,
  type MonitorSnapshot,
} from "./monitor/monitor";

const nowSeconds = () => Math.floor(Date.now() / 1000);
const isDark = () => document.documentElement.classList.contains("dark");

const dotClass = {
  live: "animate-pulse bg-emerald-500",
  failing: "bg-rose-500",
  neutral: "bg-slate-400",
} as const;
const cpuClass = { high: "text-rose-600", low: "text-emerald-600", normal: "" } as const;

export default function MonitorScreen() {
  const [rows, setRows] = useState<MonitorMetric[]>([]);
  const [points, setPoints] = useState<MonitorSnapshot[]>([]);
  const [collecting, setCollecting] = useState(false);
  const [error, setError] = useState("");
  const [provider, setProvider] = useState("All");
  const [search, setSearch] = useState("");
  const [now, setNow] = useState(nowSeconds);
  const [windowDays, setWindowDays] = useState<number>(30);
  const windowRef = useRef(windowDays);
  windowRef.current = windowDays;

  const load = useCallback(async (days: number, quiet: boolean) => {
    if (!quiet) setCollecting(true);
    try {
      const demoMode = isDemoMode();
      const [metrics, snapshots] = await Promise.all([
        getResourceMetrics(demoMode),
        getMonitorSnapshots(demoMode, days),
      ]);
      setRows(metrics ?? []);
      setPoints(snapshots ?? []);
      setNow(nowSeconds());
    } catch (failure) {
      console.warn("Failed to load health metrics:", failure);
    } finally {
      if (!quiet) setCollecting(false);
    }
  }, []);

  // A load at once, a quiet load every 120 s and a clock tick every 30 s, per window.
  useEffect(() => {
    load(windowDays, false);
    const refresh = setInterval(() => load(windowDays, true), AUTO_REFRESH_SECONDS * 1000);
    const tick = setInterval(() => setNow(nowSeconds()), CLOCK_TICK_SECONDS * 1000);
    return () => {
      clearInterval(refresh);
      clearInterval(tick);
    };
  }, [windowDays, load]);

  const refreshMetrics = async () => {
    setCollecting(true);
    setError("");
    try {
      if (isDemoMode()) {
        await load(windowRef.current, true);
        return;
      }
      const collected = await collectMetrics();
      setRows(collected ?? []);
      const snapshots = await getMonitorSnapshots(false, windowRef.current);
      setPoints(snapshots ?? []);
      setNow(nowSeconds());
    } catch (failure) {
      setError(`Collection failed: ${errorText(failure)}`);
    } finally {
      setCollecting(false);
    }
  };

  const visible = useMemo(() => visibleMetrics(rows, provider, search), [rows, provider, search]);
  const counts = signalCounts(visible);
  const fresh = freshness(rows, now);
  const buckets = useMemo(() => cpuBuckets(visible), [visible]);
  const footprint = useMemo(() => providerFootprint(visible), [visible]);
  const ticks = isDark() ? "#94a3b8" : "#64748b";

  return (
    <PageShell maxWidthClassName="max-w-none">
      <div data-screen="MonitorScreen" class="space-y-6">
        <PageHeader
          title="Health Metrics"
          subtitle="Live AWS telemetry, provider inventory signals, and latest scan-derived utilization context."
          icon={<Activity size={22} />}
          actions={
            <div class="flex flex-col items-end gap-2">
              <div class="flex flex-wrap items-center gap-2">
                <div class="flex rounded-lg border border-slate-200 p-0.5 dark:border-slate-700">
                  {monitorWindows.map((days) => (
                    <button
                      type="button"
                      key={days}
                      aria-pressed={windowDays === days}
                      onClick={() => setWindowDays(days)}
                      class={`${buttonBase} px-2.5 py-1.5 text-xs ${windowDays === days ? "bg-indigo-600 text-white" : "text-slate-600 dark:text-slate-300"}`}
                    >
                      {days} Days
                    </button>
                  ))}
                </div>
                <button
                  type="button"
                  class={primaryButton}
                  onClick={refreshMetrics}
                  disabled={collecting}
                >
                  <RefreshCw size={16} class={collecting ? "animate-spin" : ""} />
                  {collecting ? "Collecting..." : "Refresh Metrics"}
                </button>
              </div>
              <p class="text-xs text-slate-500 dark:text-slate-400">
                Refresh Metrics calls <code class="font-mono">collect_metrics</code> and may consume
                cloud metrics API quota or billing units depending on provider.
              </p>
            </div>
          }
        />
        <GuidePanel
          columns={[
            [
              "Coverage Model",
              "This view blends live AWS metrics, account health rows, and scan-derived resource signals into one operator surface.",
            ],
            [
              "Collection Cost",
              "Manual refresh can consume provider-side metrics API quota or billing units. Use it when freshness matters, not on every click.",
            ],
            [
              "Current Focus",
              `${provider === "All" ? "All providers are visible." : `${provider} is selected.`} Search is ${search.trim() ? "narrowing the dataset." : "showing the full visible dataset."}`,
            ],
          ]}
        />
        <div class="flex flex-wrap items-center gap-3 text-sm" data-testid="freshness">
          <span
            class={`rounded-full px-3 py-1 text-xs font-semibold ${fresh.stale ? "bg-amber-100 text-amber-800 dark:bg-amber-500/15 dark:text-amber-300" : "bg-emerald-100 text-emerald-800 dark:bg-emerald-500/15 dark:text-emerald-300"}`}
          >
            {fresh.stale ? "Stale Data" : "Fresh Data"}
          </span>
          {fresh.age !== null && (
            <span class="text-slate-500">Last updated {formatAgo(fresh.age)}</span>
          )}
          <span class="text-slate-500">Auto-refresh every {AUTO_REFRESH_SECONDS}s</span>
        </div>
        {error && (
          <div
            role="alert"
            class="rounded-xl bg-rose-50 px-4 py-3 text-sm text-rose-800 dark:bg-rose-500/10 dark:text-rose-300"
          >
            {error}
          </div>
        )}
        <div class="grid gap-4 md:grid-cols-3">
          <MetricCard
            label="Active Signals"
            value={`${counts.active} / ${counts.visible}`}
            hint="Rows currently passing the active signal filter."
          />
          <MetricCard
            label="Idle CPU Resources"
            value={counts.idle}
            hint="Resources with CPU under 2% in the visible set."
          />
          <MetricCard
            label="Connected Accounts"
            value={counts.accounts}
            hint="Account health rows currently represented in monitor data."
          />
        </div>
        <div class="grid gap-4 lg:grid-cols-3">
          <SectionCard
            title="CPU Load Distribution"
            subtitle={`Based on ${counts.cpuRows} resources with available CPU metrics.`}
          >
            <LazyChart
              type="doughnut"
              className="h-56"
              ariaLabel="CPU load distribution"
              data={{
                labels: cpuBucketLabels,
                datasets: [{ data: buckets, backgroundColor: cpuBucketColours }],
              }}
              options={{ cutout: "78%", plugins: { legend: { position: "right" } } }}
            />
          </SectionCard>
          <SectionCard
            title={`Health Metrics Trend (${windowDays}d)`}
            subtitle={
              points.length
                ? "Snapshot trend for total, idle, and high-load resources."
                : "No trend snapshots yet. Click Refresh Metrics."
            }
          >
            <LazyChart
              type="line"
              className="h-56"
              ariaLabel="Health metrics trend"
              data={{
                labels: points.map((p) => formatChartTimeLabel(p.collected_at, windowDays)),
                datasets: [
                  {
                    label: "Total",
                    data: points.map((p) => p.total_resources),
                    borderColor: "#4f46e5",
                    backgroundColor: "rgba(79, 70, 229, 0.15)",
                    fill: true,
                  },
                  {
                    label: "Idle",
                    data: points.map((p) => p.idle_resources),
                    borderColor: "#10b981",
                  },
                  {
                    label: "High Load",
                    data: points.map((p) => p.high_load_resources),
                    borderColor: "#ef4444",
                  },
                ],
              }}
              options={{
                scales: {
                  x: {
                    ticks: {
                      color: ticks,
                      autoSkip: true,
                      maxTicksLimit: chartTickLimit(windowDays),
                    },
                  },
                  y: { beginAtZero: true, ticks: { color: ticks, precision: 0 } },
                },
              }}
            />
          </SectionCard>
          <SectionCard
            title="Provider Footprint"
            subtitle={
              footprint.length
                ? "Resource volume by provider for the current filtered view."
                : "No provider data available."
            }
          >
            <LazyChart
              type="bar"
              className="h-56"
              ariaLabel="Provider footprint"
              data={{
                labels: footprint.map(([name]) => name),
                datasets: [
                  {
                    label: "Resources",
                    data: footprint.map(([, n]) => n),
                    backgroundColor: "rgba(99, 102, 241, 0.7)",
                  },
                ],
              }}
              options={{
                plugins: { legend: { display: false } },
                scales: { y: { beginAtZero: true, ticks: { precision: 0 } } },
              }}
            />
          </SectionCard>
        </div>
        <div class="flex flex-wrap gap-3">
          <label class="relative min-w-[16rem] flex-1">
            <Search size={16} class="absolute top-2.5 left-3 text-slate-400" />
            <input
              type="search"
              value={search}
              onInput={(event) => setSearch((event.target as HTMLInputElement).value)}
              placeholder="Search ID, resource, account..."
              class="w-full rounded-lg border border-slate-300 bg-white py-2 pr-3 pl-9 text-sm dark:border-slate-700 dark:bg-slate-950"
            />
          </label>
          <CustomSelect
            className="w-64"
            value={provider}
            onChange={setProvider}
            options={cloudProviderFilterOptions}
            searchable
            searchPlaceholder="Search provider..."
          />
        </div>
        {visible.length === 0 && !collecting ? (
          <div class="rounded-2xl border border-dashed border-slate-300 p-10 text-center dark:border-slate-700">
            <div class="font-semibold text-slate-800 dark:text-slate-100">
              No Health Metrics Yet
            </div>
            <p class="mt-1 text-sm text-slate-500">
              Connect accounts and run scan or refresh metrics to build your health timeline.
            </p>
          </div>
        ) : (
          <div class="grid gap-4 md:grid-cols-2 xl:grid-cols-3" data-testid="metric-cards">
            {visible.map((row, index) => {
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
                    <div
                      class="truncate font-semibold text-slate-900 dark:text-white"
                      title={title}
                    >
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
                  {row.account_id && (
                    <div class="text-xs text-slate-500">Account: {row.account_id}</div>
                  )}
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
        )}
      </div>
    </PageShell>
  );
}
