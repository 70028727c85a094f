import type { MonitorSnapshot } from "../../bridge/commands/monitor";
import { LazyChart } from "../../components/LazyChart";
import { SectionCard } from "../../components/SectionCard";
import { chartTickLimit, formatChartTimeLabel } from "../../shared/chartWindow";
import { cpuBucketColours, cpuBucketLabels } from "./monitor";

const isDark = () => document.documentElement.classList.contains("dark");

interface MonitorChartsProps {
  cpuRows: number;
  buckets: number[];
  points: readonly MonitorSnapshot[];
  footprint: readonly [string, number][];
  windowDays: number;
}

/** CPU load distribution, the snapshot trend of the window and the provider footprint. */
export function MonitorCharts({
  cpuRows,
  buckets,
  points,
  footprint,
  windowDays,
}: MonitorChartsProps) {
  const ticks = isDark() ? "#94a3b8" : "#64748b";
  return (
    <div class="grid gap-4 lg:grid-cols-3">
      <SectionCard
        title="CPU Load Distribution"
        subtitle={`Based on ${cpuRows} resources with available CPU metrics.`}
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
  );
}
