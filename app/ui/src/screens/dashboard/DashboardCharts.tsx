import { TrendingUp } from "lucide-preact";
import { LazyChart } from "../../components/LazyChart";
import { chartTickLimit, formatChartTimeLabel } from "../../shared/chartWindow";
import type { FailureCategory, MonitorPoint } from "./insights";

// The dashboard's charts. Colours of axes, grid and tooltips follow the theme at drawing time.

export interface GovernanceDay {
  day_label: string;
  findings: number;
  check_success_rate_pct: number;
}

const isDark = () => document.documentElement.classList.contains("dark");
const axisColours = () =>
  isDark()
    ? { ticks: "#94a3b8", grid: "rgba(51,65,85,0.38)" }
    : { ticks: "#64748b", grid: "rgba(148,163,184,0.26)" };

function Card({
  title,
  subtitle,
  children,
}: {
  title: string;
  subtitle: string;
  children: preact.ComponentChildren;
}) {
  return (
    <section class="rounded-2xl border border-slate-200 bg-white p-5 shadow-sm dark:border-slate-800 dark:bg-slate-900">
      <h3 class="font-semibold text-slate-900 dark:text-white">{title}</h3>
      <p class="mb-3 text-xs text-slate-500 dark:text-slate-400">{subtitle}</p>
      {children}
    </section>
  );
}

const Empty = ({ text }: { text: string }) => (
  <div class="flex h-56 items-center justify-center text-sm text-slate-500 dark:text-slate-400">
    {text}
  </div>
);

function lineOptions(tickLimit: number, extra: Record<string, unknown> = {}) {
  const { ticks, grid } = axisColours();
  return {
    interaction: { mode: "index" as const, intersect: false },
    plugins: {
      legend: {
        position: "top" as const,
        align: "start" as const,
        labels: { usePointStyle: true, color: ticks },
      },
      tooltip: { backgroundColor: "#0f172a" },
    },
    scales: {
      x: {
        ticks: { color: ticks, maxRotation: 0, autoSkip: true, maxTicksLimit: tickLimit },
        grid: { color: grid },
      },
      y: { beginAtZero: true, ticks: { color: ticks, precision: 0 }, grid: { color: grid } },
      ...extra,
    },
  };
}

export function CostBreakdownChart({
  totalSavings,
  format,
}: {
  totalSavings: number;
  format: (usd: number) => string;
}) {
  const dark = isDark();
  const { ticks, grid } = axisColours();
  const colours = dark
    ? [
        "rgba(99, 102, 241, 0.9)",
        "rgba(59, 130, 246, 0.86)",
        "rgba(16, 185, 129, 0.84)",
        "rgba(245, 158, 11, 0.84)",
      ]
    : [
        "rgba(79, 70, 229, 0.84)",
        "rgba(37, 99, 235, 0.78)",
        "rgba(5, 150, 105, 0.72)",
        "rgba(217, 119, 6, 0.72)",
      ];
  return (
    <Card title="Cost Breakdown" subtitle="Estimated savings mix across workload categories.">
      <LazyChart
        type="bar"
        className="h-56"
        ariaLabel="Cost Breakdown"
        data={{
          labels: ["Compute", "Storage", "Database", "Network"],
          datasets: [
            {
              label: "Estimated Savings Mix",
              data: [0.35, 0.3, 0.2, 0.15].map((share) => totalSavings * share),
              backgroundColor: colours,
              borderRadius: 6,
            },
          ],
        }}
        options={{
          plugins: {
            legend: { display: false },
            tooltip: { callbacks: { label: (item) => format(Number(item.raw)) } },
          },
          scales: {
            x: { ticks: { color: ticks }, grid: { color: grid } },
            y: {
              beginAtZero: true,
              ticks: { color: ticks, callback: (value) => format(Number(value)) },
              grid: { color: grid },
            },
          },
        }}
      />
    </Card>
  );
}

export function CumulativeSavingsChart({ history }: { history: [number, number][] }) {
  return (
    <Card title="Cumulative Savings" subtitle="Value captured by completed cleanup actions.">
      {history.length === 0 ? (
        <div class="flex h-56 flex-col items-center justify-center gap-2 text-sm text-slate-500 dark:text-slate-400">
          <TrendingUp size={28} />
          Perform cleanups to see your savings grow.
        </div>
      ) : (
        <LazyChart
          type="line"
          className="h-56"
          ariaLabel="Cumulative Savings"
          data={{
            labels: history.map(([at]) => new Date(at * 1000).toLocaleDateString()),
            datasets: [
              {
                label: "Cumulative Savings",
                data: history.map(([, amount]) => amount),
                borderColor: "rgb(79, 70, 229)",
                backgroundColor: "rgba(79, 70, 229, 0.1)",
                fill: true,
                tension: 0.4,
                pointRadius: 0,
                pointHoverRadius: 6,
              },
            ],
          }}
          options={{
            plugins: {
              legend: { display: false },
              tooltip: { callbacks: { label: (item) => `$${Number(item.raw).toFixed(2)} Saved` } },
            },
            scales: {
              x: { display: false },
              y: {
                beginAtZero: true,
                ticks: { color: axisColours().ticks, callback: (value) => `$${value}` },
              },
            },
          }}
        />
      )}
    </Card>
  );
}

export function HealthTrendChart({
  points,
  windowDays,
}: {
  points: MonitorPoint[];
  windowDays: number;
}) {
  return (
    <Card
      title={`Health Metrics Trend (${windowDays}d)`}
      subtitle="Total, idle, and high-load resources over time."
    >
      {points.length === 0 ? (
        <Empty text="No monitor snapshots yet." />
      ) : (
        <LazyChart
          type="line"
          className="h-56"
          ariaLabel="Health Metrics Trend"
          data={{
            labels: points.map((point) => formatChartTimeLabel(point.collected_at, windowDays)),
            datasets: [
              {
                label: "Total",
                data: points.map((p) => p.total_resources),
                borderColor: "#4f46e5",
                backgroundColor: "rgba(79,70,229,0.12)",
                fill: true,
              },
              {
                label: "Idle",
                data: points.map((p) => p.idle_resources),
                borderColor: "#059669",
                backgroundColor: "#059669",
              },
              {
                label: "High Load",
                data: points.map((p) => p.high_load_resources),
                borderColor: "#dc2626",
                backgroundColor: "#dc2626",
              },
            ],
          }}
          options={lineOptions(chartTickLimit(windowDays))}
        />
      )}
    </Card>
  );
}

export function GovernanceTrendChart({
  days,
  windowDays,
}: {
  days: GovernanceDay[];
  windowDays: number;
}) {
  const { ticks } = axisColours();
  return (
    <Card
      title={`Governance Trend (${windowDays}d)`}
      subtitle="Findings volume and scan check success trend."
    >
      {days.length === 0 ? (
        <Empty text="No governance trend data yet." />
      ) : (
        <LazyChart
          type="line"
          className="h-56"
          ariaLabel="Governance Trend"
          data={{
            labels: days.map((day) => day.day_label),
            datasets: [
              {
                label: "Findings",
                data: days.map((d) => d.findings),
                borderColor: "#f97316",
                backgroundColor: "rgba(249,115,22,0.1)",
                fill: true,
                yAxisID: "y",
              },
              {
                label: "Success %",
                data: days.map((d) => d.check_success_rate_pct),
                borderColor: "#0ea5e9",
                backgroundColor: "#0ea5e9",
                yAxisID: "y1",
              },
            ],
          }}
          options={lineOptions(10, {
            y1: {
              position: "right",
              min: 0,
              max: 100,
              ticks: { color: ticks, callback: (value: unknown) => `${value}%` },
              grid: { drawOnChartArea: false },
            },
          })}
        />
      )}
    </Card>
  );
}

export function FailureMixChart({ categories }: { categories: FailureCategory[] }) {
  return (
    <Card title="Failure Mix" subtitle="Top failed check categories in current window.">
      {categories.length === 0 ? (
        <Empty text="No failed check categories." />
      ) : (
        <LazyChart
          type="doughnut"
          className="h-56"
          ariaLabel="Failure Mix"
          data={{
            labels: categories.map((row) => row.label),
            datasets: [
              {
                data: categories.map((row) => row.count),
                backgroundColor: ["#4f46e5", "#f97316", "#06b6d4", "#10b981", "#ef4444", "#6366f1"],
                borderColor: isDark() ? "#0f172a" : "#ffffff",
              },
            ],
          }}
          options={{
            cutout: "72%",
            plugins: {
              legend: {
                position: "right",
                labels: { usePointStyle: true, pointStyle: "circle", color: axisColours().ticks },
              },
            },
          }}
        />
      )}
    </Card>
  );
}
