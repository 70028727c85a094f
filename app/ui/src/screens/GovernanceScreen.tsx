import {
  AlertTriangle,
  Building2,
  ClipboardCopy,
  FileDown,
  FileText,
  Leaf,
  RefreshCw,
} from "lucide-preact";
import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import { errorText } from "../bridge/ipc";
import { getGovernanceStats, getOrgUnitLifecycleSummary } from "../bridge/commands/governance";
import { GuidePanel, buttonBase, plainButton, primaryButton } from "../components/GuidePanel";
import { LazyChart } from "../components/LazyChart";
import { MetricCard } from "../components/MetricCard";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { SectionCard } from "../components/SectionCard";
import { revealExport, saveBlobExport, saveTextExport } from "../shared/fileExport";
import { useCurrency } from "../shared/useCurrency";
import { useTimedStatus } from "../shared/useTimedStatus";
import { isDemoMode } from "../shell/preferences";
import {
  formatKg,
  formatPercent,
  formatUtcMinute,
  governanceRecommendations,
  governanceWindows,
  scorecardFigures,
  topErrorCategories,
  type GovernanceStatsResponse,
  type OrgLifecycleRow,
} from "./governance/governance";
import { packFileName, weeklyPackCsv, weeklyPackText } from "./governance/weeklyPack";

const isDark = () => document.documentElement.classList.contains("dark");

/** A table whose first column is a name and the rest figures; one row of text when empty. */
function FigureTable({
  testId,
  head,
  rows,
  empty,
}: {
  testId: string;
  head: readonly string[];
  rows: readonly (readonly (string | number)[])[];
  empty: string;
}) {
  return (
    <div class="overflow-x-auto">
      <table class="w-full text-sm" data-testid={testId}>
        <thead class="text-left text-xs text-slate-500 uppercase">
          <tr>
            {head.map((label) => (
              <th key={label} class="px-3 py-2">
                {label}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={head.length} class="px-3 py-6 text-center text-slate-500">
                {empty}
              </td>
            </tr>
          ) : (
            rows.map((row, i) => (
              <tr key={i} class="border-t border-slate-100 dark:border-slate-800">
                {row.map((cell, j) => (
                  <td key={j} class={`px-3 py-2 ${j === 0 ? "font-medium" : "tabular-nums"}`}>
                    {cell}
                  </td>
                ))}
              </tr>
            ))
          )}
        </tbody>
      </table>
    </div>
  );
}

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

export default function GovernanceScreen() {
  const { format: money } = useCurrency();
  const [windowDays, setWindowDays] = useState<number>(30);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState("");
  const [stats, setStats] = useState<GovernanceStatsResponse | null>(null);
  const [orgRows, setOrgRows] = useState<OrgLifecycleRow[]>([]);
  const [status, showStatus] = useTimedStatus();
  const latestLoad = useRef(0);

  const load = useCallback(async (days: number) => {
    const ticket = ++latestLoad.current;
    setLoading(true);
    setLoadError("");
    const demoMode = isDemoMode();
    try {
      const [answer, org] = await Promise.all([
        getGovernanceStats(days, demoMode),
        getOrgUnitLifecycleSummary().catch(() => []),
      ]);
      if (ticket !== latestLoad.current) return;
      setStats(answer);
      setOrgRows(org ?? []);
    } catch (failure) {
      if (ticket === latestLoad.current) setLoadError(errorText(failure));
    } finally {
      if (ticket === latestLoad.current) setLoading(false);
    }
  }, []);
  useEffect(() => {
    load(windowDays);
  }, [windowDays, load]);

  const scorecard = stats?.scorecard ?? null;
  const taxonomy = stats?.error_taxonomy ?? null;
  const topCategories = useMemo(() => topErrorCategories(taxonomy), [taxonomy]);
  const recommendations = useMemo(
    () => governanceRecommendations(scorecard, taxonomy),
    [scorecard, taxonomy],
  );
  const daily = stats?.daily ?? [];
  const providers = stats?.providers ?? [];
  const accounts = stats?.accounts ?? [];
  const demo = isDemoMode();
  const packInput = stats && { stats, orgRows, topCategories, recommendations, money };

  const copyPack = async () => {
    if (!packInput || !scorecard) return;
    try {
      await navigator.clipboard.writeText(weeklyPackText(packInput));
      showStatus("Weekly governance pack copied.", 2500);
    } catch {
      showStatus("Copy failed. Please allow clipboard permission.", 2500);
    }
  };
  const exportPdf = async () => {
    if (!packInput || !scorecard) return;
    try {
      const { buildWeeklyPackPdf } = await import("./governance/weeklyPackPdf");
      const path = await saveBlobExport(
        await buildWeeklyPackPdf(packInput),
        packFileName(packInput.stats, "pdf"),
      );
      if (path) await revealExport(path);
      showStatus("Governance PDF exported.", 2500);
    } catch (failure) {
      showStatus(`Governance PDF export failed: ${errorText(failure)}`, 4000);
    }
  };
  const exportCsv = async () => {
    if (!packInput || !scorecard) return;
    try {
      const path = await saveTextExport(
        weeklyPackCsv(packInput),
        packFileName(packInput.stats, "csv"),
        "text/csv;charset=utf-8;",
      );
      if (path) await revealExport(path);
      showStatus("Governance CSV exported.", 2500);
    } catch (failure) {
      showStatus(`Governance CSV export failed: ${errorText(failure)}`, 4000);
    }
  };

  const header = (
    <PageHeader
      title="Governance"
      icon={<Building2 size={22} />}
      actions={
        <div class="flex flex-col items-end gap-2">
          <div class="flex flex-wrap items-center justify-end gap-2">
            {governanceWindows.map((days) => (
              <button
                type="button"
                key={days}
                aria-pressed={windowDays === days}
                onClick={() => setWindowDays(days)}
                class={`${buttonBase} ${windowDays === days ? "bg-indigo-600 text-white" : "border border-slate-300 text-slate-700 dark:border-slate-700 dark:text-slate-200"}`}
              >
                {days} Days
              </button>
            ))}
            <button type="button" class={plainButton} onClick={() => load(windowDays)}>
              <RefreshCw size={16} /> Refresh
            </button>
            <button type="button" class={plainButton} onClick={copyPack}>
              <ClipboardCopy size={16} /> Copy Weekly Pack
            </button>
            <button type="button" class={primaryButton} onClick={exportPdf}>
              <FileText size={16} /> PDF Report
            </button>
            <button type="button" class={plainButton} onClick={exportCsv}>
              <FileDown size={16} /> CSV
            </button>
          </div>
          <p class="text-right text-xs text-slate-500 dark:text-slate-400">
            Governance summarizes execution quality, owner coverage, and identified savings over the
            selected operating window.
          </p>
        </div>
      }
    />
  );

  let body: preact.ComponentChildren;
  if (loading) {
    body = (
      <div class="flex min-h-[40vh] animate-pulse items-center justify-center text-slate-500">
        Loading governance view...
      </div>
    );
  } else if (loadError) {
    body = (
      <div class="space-y-4">
        <div
          role="alert"
          class="rounded-xl bg-rose-50 px-4 py-3 text-sm text-rose-800 dark:bg-rose-500/10 dark:text-rose-300"
        >
          Failed to load governance view: {loadError}
        </div>
        <button type="button" class={primaryButton} onClick={() => load(windowDays)}>
          <RefreshCw size={16} /> Retry
        </button>
      </div>
    );
  } else {
    const s = scorecardFigures(scorecard ?? {});
    body = (
      <div class="space-y-6">
        {demo && (
          <span class="inline-block rounded-full bg-amber-100 px-3 py-1 text-xs font-semibold text-amber-800 dark:bg-amber-500/15 dark:text-amber-300">
            Demo mode data set active
          </span>
        )}
        {status && (
          <div
            role="status"
            data-testid="governance-status"
            class="rounded-xl bg-emerald-50 px-4 py-3 text-sm text-emerald-800 dark:bg-emerald-500/10 dark:text-emerald-300"
          >
            {status}
          </div>
        )}
        <GuidePanel
          columns={[
            [
              "Use This For",
              "Review whether scans are executing reliably, whether ownership is broad enough, and whether savings recur over time.",
            ],
            [
              "Weekly Pack",
              "Copy Weekly Pack for fast status sharing, or export PDF and CSV when finance or platform owners need a more formal handoff.",
            ],
            [
              "Current Mode",
              `${demo ? "Demo data is active." : "Live local data is active."} Window: ${windowDays} days. Generated at ${formatUtcMinute(stats?.generated_at)}.`,
            ],
          ]}
        />
        <div class="grid gap-4 md:grid-cols-2 xl:grid-cols-4" data-testid="governance-cards">
          <MetricCard
            label="Scan Runs"
            value={s.scan_runs}
            hint={`Window: ${stats?.window_days ?? 0} days`}
          />
          <MetricCard
            label="Findings"
            value={<span class="text-rose-600">{s.findings}</span>}
            hint={`Avg/scan: ${s.avg_findings_per_scan.toFixed(2)}`}
          />
          <MetricCard
            label="Identified Savings"
            value={<span class="text-emerald-600">{money(s.identified_savings)}</span>}
            hint={`Avg/scan: ${money(s.avg_savings_per_scan)}`}
          />
          <MetricCard
            label="Estimated CO2e"
            value={formatKg(s.estimated_co2e_kg_monthly)}
            hint="Per month (estimated)"
          />
          <MetricCard
            label="Positive Scans"
            value={
              <>
                {s.positive_scan_runs}{" "}
                <span class="text-base">({formatPercent(s.positive_scan_rate_pct)})</span>
              </>
            }
            hint="Scan runs with waste found"
          />
          <MetricCard
            label="Execution Quality"
            value={formatPercent(s.scan_check_success_rate_pct)}
            hint={`Checks: ${s.scan_checks_succeeded}/${s.scan_checks_attempted}`}
          />
          <MetricCard
            label="Closure Rate"
            value={formatPercent(s.closure_rate_pct)}
            hint={`Closed: ${s.lifecycle_closed} / Total lifecycle: ${s.lifecycle_total}`}
          />
          <MetricCard
            label="Overdue Open"
            value={<span class="text-amber-600">{s.overdue_open}</span>}
            hint={`Open backlog: ${s.lifecycle_open} · ${formatPercent(s.overdue_rate_pct)}`}
          />
          <MetricCard
            label="Reopened Open"
            value={<span class="text-fuchsia-600">{s.reopened_open}</span>}
            hint={`Open backlog: ${s.lifecycle_open} · ${formatPercent(s.reopened_rate_pct)}`}
          />
          <MetricCard
            label="Coverage"
            value={`${s.active_accounts} accounts`}
            hint={`Providers: ${s.active_providers}`}
          />
          <MetricCard
            label="Last Scan"
            value={<span class="text-lg">{formatUtcMinute(s.last_scan_at)}</span>}
            hint={`Generated: ${formatUtcMinute(stats?.generated_at)}`}
          />
        </div>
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
        <div class="grid gap-4 lg:grid-cols-3">
          <SectionCard
            className="lg:col-span-2"
            title="Provider Breakdown"
            subtitle="Prioritize ownership by provider based on recurring savings and findings volume."
          >
            <FigureTable
              testId="governance-providers"
              head={["Provider", "Scan Runs", "Findings", "Savings", "CO2e", "Positive Runs"]}
              empty="No provider data in selected window."
              rows={providers.map((row) => [
                row.provider,
                row.scan_runs,
                row.findings,
                money(row.savings),
                formatKg(row.estimated_co2e_kg_monthly),
                row.positive_scan_runs,
              ])}
            />
          </SectionCard>
          <div class="space-y-4">
            <SectionCard
              title="Account Coverage"
              subtitle="Weekly meeting anchor: verify which account owners are continuously covered."
            >
              {accounts.length === 0 ? (
                <p class="text-sm text-slate-500">No scanned account metadata available.</p>
              ) : (
                <ul
                  class="max-h-[18rem] space-y-2 overflow-y-auto"
                  data-testid="governance-accounts"
                >
                  {accounts.map((row) => (
                    <li
                      key={row.account}
                      class="rounded-lg border border-slate-200 px-3 py-2 text-sm dark:border-slate-700"
                    >
                      <div class="truncate font-medium" title={row.account}>
                        {row.account}
                      </div>
                      <div class="text-xs text-slate-500">
                        {row.scan_runs} runs · {formatPercent(row.coverage_pct)} coverage
                      </div>
                    </li>
                  ))}
                </ul>
              )}
            </SectionCard>
            <section
              class="rounded-2xl border border-amber-200 bg-amber-50 p-4 text-sm dark:border-amber-500/30 dark:bg-amber-500/10"
              data-testid="governance-recommendations"
            >
              <h3 class="font-semibold text-amber-900 dark:text-amber-200">
                Governance Recommendations
              </h3>
              <ol class="mt-2 space-y-1 text-amber-900 dark:text-amber-100">
                {recommendations.map((sentence, i) => (
                  <li key={i}>
                    {i + 1}. {sentence}
                  </li>
                ))}
              </ol>
            </section>
            <section
              class="rounded-2xl border border-rose-200 bg-rose-50 p-4 text-sm dark:border-rose-500/30 dark:bg-rose-500/10"
              data-testid="governance-taxonomy"
            >
              <h3 class="flex items-center gap-2 font-semibold text-rose-900 dark:text-rose-200">
                <AlertTriangle size={16} /> Error Taxonomy (Standardized)
              </h3>
              <p class="mt-2 text-rose-900 dark:text-rose-100">
                Failed checks: {taxonomy?.total_failed_checks ?? 0} · Taxonomy{" "}
                {taxonomy?.taxonomy_version || "v1"}
              </p>
              {topCategories.length === 0 ? (
                <p class="text-rose-800 dark:text-rose-200">No failed checks in selected window.</p>
              ) : (
                <ul class="text-rose-800 dark:text-rose-200">
                  {topCategories.map((row) => (
                    <li key={row.category}>
                      {row.label}: {row.count} ({formatPercent(row.ratio_pct)})
                    </li>
                  ))}
                </ul>
              )}
            </section>
            <p class="flex items-center gap-2 text-xs text-slate-500">
              <Leaf size={14} /> ESG: Estimated impact only, intended for trend tracking.
            </p>
            <p class="text-xs text-slate-500">
              Governance: focus on owner assignment for top provider rows.
            </p>
          </div>
        </div>
        <SectionCard
          title="Org Lifecycle Summary"
          subtitle="Department-level lifecycle distribution for ownership execution."
        >
          <FigureTable
            testId="governance-org"
            head={["Org Unit", "Detected", "Assigned", "In Progress", "Closed", "Total"]}
            empty="No org lifecycle data available."
            rows={orgRows.map((row) => [
              row.org_unit_name,
              row.detected,
              row.assigned,
              row.in_progress,
              row.closed,
              row.total,
            ])}
          />
        </SectionCard>
      </div>
    );
  }

  return (
    <PageShell maxWidthClassName="max-w-none">
      <div data-screen="GovernanceScreen" class="space-y-6">
        {!loading && !loadError && header}
        {body}
      </div>
    </PageShell>
  );
}
