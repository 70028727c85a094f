import type { GovernanceDailyPoint } from "../../bridge/commands/governance";
import { LazyChart } from "../../components/LazyChart";
import { SectionCard } from "../../components/SectionCard";

const isDark = () => document.documentElement.classList.contains("dark");

function chartOptions(money: (usd: number) => string, dualAxis: boolean) {
  const dark = isDark();
  const ticks = dark ? "#94a3b8" : "#64748b";
  const grid = dark ? "rgba(51, 65, 85, 0.45)" : "rgba(148, 163, 184, 0.25)";
  const axis = { ticks: { color: ticks }, grid: { color: grid }, border: { display: false } };
  return {
    maintainAspectRatio: false,
    interaction: { mode: "index" as const, intersect: false },
    plugins: {
      legend: {
        position: "top" as const,
        align: "start" as const,
        labels: {
          usePointStyle: true,
          pointStyle: "circle",
          boxWidth: 9,
          boxHeight: 9,
          padding: 16,
          font: { size: 11, weight: 600 },
          color: ticks,
        },
      },
      tooltip: {
        backgroundColor: "#0f172a",
        callbacks: dualAxis
          ? {
              label: (item: { dataset: { label?: string }; parsed: { y: number } }) => {
                const label = item.dataset.label ?? "";
                return label.includes("Savings")
                  ? `${label}: ${money(item.parsed.y)}`
                  : `${label}: ${item.parsed.y.toFixed(2)} kg`;
              },
            }
          : {},
      },
    },
    scales: {
      x: { ...axis, ticks: { color: ticks, maxRotation: 0, minRotation: 0, autoSkip: true } },
      y: {
        ...axis,
        beginAtZero: true,
        ticks: dualAxis
          ? { color: ticks, callback: (value: number | string) => money(Number(value)) }
          : { color: ticks, precision: 0 },
      },
      ...(dualAxis
        ? {
            y1: {
              position: "right" as const,
              beginAtZero: true,
              border: { display: false },
              grid: { display: false },
              ticks: {
                color: ticks,
                callback: (value: number | string) => `${Math.round(Number(value))} kg`,
              },
            },
          }
        : {}),
    },
  };
}

/** The window's daily trends: savings and CO2e, and runs, findings and failed checks. */
export function GovernanceCharts({
  daily,
  money,
}: {
  daily: readonly GovernanceDailyPoint[];
  money: (usd: number) => string;
}) {
  return (
    <div class="grid gap-4 lg:grid-cols-2">
      <SectionCard
        title="Savings and ESG Trend"
        subtitle="Daily trend for identified savings and estimated CO2e reduction."
      >
        <LazyChart
          type="line"
          className="h-[18rem]"
          ariaLabel="Savings and ESG trend"
          data={{
            labels: daily.map((d) => d.day_label),
            datasets: [
              {
                label: "Identified Savings",
                data: daily.map((d) => d.savings),
                borderColor: "#2563eb",
                backgroundColor: "rgba(37, 99, 235, 0.18)",
                fill: true,
                tension: 0.3,
                yAxisID: "y",
              },
              {
                label: "Estimated CO2e (kg/mo)",
                data: daily.map((d) => d.estimated_co2e_kg_monthly),
                borderColor: "#059669",
                backgroundColor: "rgba(5, 150, 105, 0.16)",
                fill: true,
                tension: 0.3,
                yAxisID: "y1",
              },
            ],
          }}
          options={chartOptions(money, true) as never}
        />
      </SectionCard>
      <SectionCard
        title="Throughput and Reliability"
        subtitle="Daily scan runs, findings and failed checks for governance execution tracking."
      >
        <LazyChart
          type="bar"
          className="h-[18rem]"
          ariaLabel="Throughput and reliability"
          data={{
            labels: daily.map((d) => d.day_label),
            datasets: [
              {
                label: "Scan Runs",
                data: daily.map((d) => d.scan_runs),
                backgroundColor: "rgba(99, 102, 241, 0.7)",
                borderRadius: 4,
              },
              {
                label: "Findings",
                data: daily.map((d) => d.findings),
                backgroundColor: "rgba(239, 68, 68, 0.7)",
                borderRadius: 4,
              },
              {
                label: "Failed Checks",
                data: daily.map((d) => d.scan_checks_failed),
                backgroundColor: "rgba(245, 158, 11, 0.7)",
                borderRadius: 4,
              },
            ],
          }}
          options={chartOptions(money, false) as never}
        />
      </SectionCard>
    </div>
  );
}
