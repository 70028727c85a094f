// The governance weekly pack: the clipboard text and the CSV built from the loaded figures. The
// PDF is in weeklyPackPdf.ts, loaded only when one is made.
import { csvLines, type CsvValue } from "../../shared/csv";
import {
  formatKg,
  formatPercent,
  formatUtcMinute,
  scorecardFigures,
  utcDateStamp,
} from "./governance";
import type {
  GovernanceErrorCategoryRow,
  GovernanceStatsResponse,
  OrgLifecycleRow,
} from "../../bridge/commands/governance";

export interface WeeklyPackInput {
  stats: GovernanceStatsResponse;
  orgRows: readonly OrgLifecycleRow[];
  topCategories: readonly GovernanceErrorCategoryRow[];
  recommendations: readonly string[];
  money: (usd: number) => string;
}

export const packFileName = (stats: GovernanceStatsResponse, extension: "pdf" | "csv") =>
  `governance_weekly_pack_${utcDateStamp(stats.generated_at)}.${extension}`;

export const taxonomyVersion = (stats: GovernanceStatsResponse) =>
  stats.error_taxonomy?.taxonomy_version || "v1";
export const failedChecks = (stats: GovernanceStatsResponse) =>
  stats.error_taxonomy?.total_failed_checks ?? 0;

type Cell = string | number;

/** The section rows the CSV and the PDF share. */
export function packSections(input: WeeklyPackInput) {
  const { stats, money } = input;
  return {
    daily: (stats.daily ?? []).map((day): Cell[] => [
      day.day_date,
      day.scan_runs,
      day.findings,
      money(day.savings),
      formatKg(day.estimated_co2e_kg_monthly),
      formatPercent(day.check_success_rate_pct),
    ]),
    providers: (stats.providers ?? []).map((row): Cell[] => [
      row.provider,
      row.scan_runs,
      row.findings,
      money(row.savings),
      formatKg(row.estimated_co2e_kg_monthly),
      row.positive_scan_runs,
    ]),
    taxonomy: input.topCategories.length
      ? input.topCategories.map((row): Cell[] => [
          row.label,
          row.count,
          formatPercent(row.ratio_pct),
        ])
      : [["No failed checks", 0, "0.0%"]],
    org: input.orgRows.length
      ? input.orgRows.map((row): Cell[] => [
          row.org_unit_name,
          row.detected,
          row.assigned,
          row.in_progress,
          row.closed,
          row.total,
        ])
      : [["No org lifecycle data", 0, 0, 0, 0, 0]],
  };
}

export function weeklyPackText(input: WeeklyPackInput): string {
  const { stats, money } = input;
  const s = scorecardFigures(stats.scorecard ?? {});
  const numbered = (lines: string[], empty: string) =>
    lines.length ? lines.map((line, i) => `${i + 1}. ${line}`) : [empty];
  return [
    `Veydrin Governance Weekly Pack (${stats.window_days}d)`,
    `Generated: ${formatUtcMinute(stats.generated_at)}`,
    "",
    `Scan Runs: ${s.scan_runs}`,
    `Findings: ${s.findings}`,
    `Identified Savings: ${money(s.identified_savings)}`,
    `Estimated CO2e Reduction: ${formatKg(s.estimated_co2e_kg_monthly)} / month`,
    `Positive Scan Rate: ${formatPercent(s.positive_scan_rate_pct)}`,
    `Scan Check Success Rate: ${formatPercent(s.scan_check_success_rate_pct)}`,
    `Lifecycle Closure Rate: ${formatPercent(s.closure_rate_pct)}`,
    `Open Findings: ${s.lifecycle_open}`,
    `Overdue Open Findings: ${s.overdue_open} (${formatPercent(s.overdue_rate_pct)})`,
    `Reopened Open Findings: ${s.reopened_open} (${formatPercent(s.reopened_rate_pct)})`,
    `Failed Checks (Taxonomy ${taxonomyVersion(stats)}): ${failedChecks(stats)}`,
    "",
    "Top Providers:",
    ...numbered(
      (stats.providers ?? [])
        .slice(0, 5)
        .map((row) => `${row.provider}: ${money(row.savings)} / ${row.findings} findings`),
      "No provider data",
    ),
    "",
    "Top Account Coverage:",
    ...numbered(
      (stats.accounts ?? [])
        .slice(0, 5)
        .map((row) => `${row.account}: ${row.scan_runs} runs (${formatPercent(row.coverage_pct)})`),
      "No account data",
    ),
    "",
    "Top Error Categories:",
    ...numbered(
      input.topCategories.map(
        (row) => `${row.label}: ${row.count} (${formatPercent(row.ratio_pct)})`,
      ),
      "No failed checks in selected window",
    ),
    "",
    "Org Lifecycle Summary:",
    ...numbered(
      input.orgRows
        .slice(0, 5)
        .map(
          (row) =>
            `${row.org_unit_name}: total ${row.total}, assigned ${row.assigned}, in-progress ${row.in_progress}, closed ${row.closed}`,
        ),
      "No org lifecycle data",
    ),
    "",
    "Recommendations:",
    ...input.recommendations.map((sentence, i) => `${i + 1}. ${sentence}`),
  ].join("\n");
}

export function weeklyPackCsv(input: WeeklyPackInput): string {
  const { stats, money } = input;
  const s = scorecardFigures(stats.scorecard ?? {});
  const sections = packSections(input);
  const rows: CsvValue[][] = [
    ["Section", "Metric", "Value"],
    ...(
      [
        ["Window Days", stats.window_days],
        ["Generated At", formatUtcMinute(stats.generated_at)],
        ["Scan Runs", s.scan_runs],
        ["Findings", s.findings],
        ["Positive Scan Rate", formatPercent(s.positive_scan_rate_pct)],
        ["Identified Savings", money(s.identified_savings)],
        ["Estimated CO2e Monthly", formatKg(s.estimated_co2e_kg_monthly)],
        ["Execution Quality", formatPercent(s.scan_check_success_rate_pct)],
        ["Lifecycle Closure Rate", formatPercent(s.closure_rate_pct)],
        ["Open Findings", s.lifecycle_open],
        ["Overdue Open Findings", `${s.overdue_open} (${formatPercent(s.overdue_rate_pct)})`],
        ["Reopened Open Findings", `${s.reopened_open} (${formatPercent(s.reopened_rate_pct)})`],
        ["Failed Checks", failedChecks(stats)],
        ["Coverage", `${s.active_accounts} accounts / ${s.active_providers} providers`],
      ] as [string, CsvValue][]
    ).map(([metric, value]) => ["Summary", metric, value]),
    [],
    ["Daily Trend"],
    ["Date", "Scan Runs", "Findings", "Savings", "Estimated CO2e", "Check Success"],
    ...sections.daily,
    [],
    ["Provider Breakdown"],
    ["Provider", "Scan Runs", "Findings", "Savings", "Estimated CO2e", "Positive Runs"],
    ...sections.providers,
    [],
    ["Account Coverage"],
    ["Account", "Scan Runs", "Coverage"],
    ...(stats.accounts ?? []).map((row) => [
      row.account,
      row.scan_runs,
      formatPercent(row.coverage_pct),
    ]),
    [],
    ["Error Taxonomy"],
    ["Category", "Failed Checks", "Ratio"],
    ...sections.taxonomy,
    [],
    ["Org Lifecycle Summary"],
    ["Org Unit", "Detected", "Assigned", "In Progress", "Closed", "Total"],
    ...sections.org,
    [],
    ["Recommendations"],
    ["No", "Guidance"],
    ...input.recommendations.map((sentence, i) => [i + 1, sentence]),
  ];
  return csvLines(rows);
}
