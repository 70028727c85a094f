import { Activity, Search } from "lucide-preact";
import { useMemo, useState } from "preact/hooks";
import { CustomSelect } from "../components/CustomSelect";
import { GuidePanel } from "../components/GuidePanel";
import { MetricCard } from "../components/MetricCard";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { cloudProviderFilterOptions } from "../shared/cloudProviders";
import { MetricCardGrid } from "./monitor/MetricCardGrid";
import { MonitorActions } from "./monitor/MonitorActions";
import { MonitorCharts } from "./monitor/MonitorCharts";
import {
  AUTO_REFRESH_SECONDS,
  cpuBuckets,
  formatAgo,
  freshness,
  providerFootprint,
  signalCounts,
  visibleMetrics,
} from "./monitor/monitor";
import { useMonitorData } from "./monitor/useMonitorData";

/** The health metrics: freshness, signal counts, charts and one card per resource. */
export default function MonitorScreen() {
  const data = useMonitorData();
  const [provider, setProvider] = useState("All");
  const [search, setSearch] = useState("");
  const { rows, windowDays } = data;

  const visible = useMemo(() => visibleMetrics(rows, provider, search), [rows, provider, search]);
  const counts = signalCounts(visible);
  const fresh = freshness(rows, data.now);
  const buckets = useMemo(() => cpuBuckets(visible), [visible]);
  const footprint = useMemo(() => providerFootprint(visible), [visible]);

  return (
    <PageShell maxWidthClassName="max-w-none">
      <div data-screen="MonitorScreen" class="space-y-6">
        <PageHeader
          title="Health Metrics"
          subtitle="Live AWS telemetry, provider inventory signals, and latest scan-derived utilization context."
          icon={<Activity size={22} />}
          actions={
            <MonitorActions
              windowDays={windowDays}
              collecting={data.collecting}
              onWindow={data.setWindowDays}
              onRefresh={data.refreshMetrics}
            />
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
        {data.error && (
          <div
            role="alert"
            class="rounded-xl bg-rose-50 px-4 py-3 text-sm text-rose-800 dark:bg-rose-500/10 dark:text-rose-300"
          >
            {data.error}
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
        <MonitorCharts
          cpuRows={counts.cpuRows}
          buckets={buckets}
          points={data.points}
          footprint={footprint}
          windowDays={windowDays}
        />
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
        <MetricCardGrid rows={visible} collecting={data.collecting} now={data.now} />
      </div>
    </PageShell>
  );
}
