// The dashboard's figures from the back end's answers: pure functions, so that the screen only
// loads and shows them.
import type { AnalystRow, AnalystSummary } from "../../bridge/commands/analyst";

export interface MetricRow {
  status?: string | null;
  cpu_utilization?: number | null;
}
export interface MonitorPoint {
  collected_at: number;
  total_resources: number;
  idle_resources: number;
  high_load_resources: number;
}
export interface FailureCategory {
  label: string;
  count: number;
}

export interface HealthSnapshot {
  active: number;
  total: number;
  idle: number;
  highLoad: number;
  trendDelta: number;
  lastSample: number | null;
}

const ACTIVE_WORDS = ["running", "active", "connected", "configured"];
const isNumber = (value: unknown): value is number =>
  typeof value === "number" && !Number.isNaN(value);

export function healthSnapshot(
  metrics: readonly MetricRow[],
  points: readonly MonitorPoint[],
): HealthSnapshot {
  const latest = points.at(-1);
  const previous = points.length > 1 ? points.at(-2) : undefined;
  const status = (row: MetricRow) => String(row.status ?? "").toLowerCase();
  const cpu = (test: (value: number) => boolean) =>
    metrics.filter((row) => isNumber(row.cpu_utilization) && test(row.cpu_utilization)).length;
  return {
    active: metrics.filter((row) => ACTIVE_WORDS.some((word) => status(row).includes(word))).length,
    total: latest ? latest.total_resources : metrics.length,
    idle: latest ? latest.idle_resources : cpu((value) => value < 2),
    highLoad: latest ? latest.high_load_resources : cpu((value) => value > 80),
    trendDelta: latest && previous ? latest.total_resources - previous.total_resources : 0,
    lastSample: latest ? latest.collected_at : null,
  };
}

/** Categories with failures, most first (equal counts keep their order). */
export function failureCategories(categories: unknown): FailureCategory[] {
  if (!Array.isArray(categories)) return [];
  return categories
    .filter((row): row is FailureCategory => isNumber(row?.count) && row.count > 0)
    .sort((a, b) => b.count - a.count);
}

/**
 * The local API's TLS flag as the back end reads the setting: "1", "true", "yes", "on" or
 * "enabled" in any case, trimmed, is on; any other text off; a blank or absent value on (the
 * back end's default outside loopback hosts).
 */
export function apiTlsEnabled(setting: string | null | undefined): boolean {
  const text = String(setting ?? "")
    .trim()
    .toLowerCase();
  if (!text) return true;
  return ["1", "true", "yes", "on", "enabled"].includes(text);
}

/** "No sample", or how long ago a sample was taken: seconds, minutes or hours. */
export function sampleAge(sampledAt: number | null, nowSeconds: number): string {
  if (sampledAt === null || !Number.isFinite(sampledAt)) return "No sample";
  const seconds = Math.max(0, Math.floor(nowSeconds - sampledAt));
  if (seconds < 60) return `${seconds}s ago`;
  if (seconds < 3600) return `${Math.floor(seconds / 60)}m ago`;
  return `${Math.floor(seconds / 3600)}h ago`;
}

/** Chips of growing waste: up to three providers, then accounts, then resource types. */
export function worseningSignals(summary: AnalystSummary | null): string[] {
  if (!summary) return [];
  const pick = (rows: AnalystRow[] | undefined, prefix: string) =>
    (rows ?? [])
      .filter((row) => isNumber(row.delta_monthly_waste) && row.delta_monthly_waste > 0)
      .slice(0, 3)
      .map((row) => prefix + row.label);
  return [
    ...pick(summary.providers, "Provider: "),
    ...pick(summary.accounts, "Account: "),
    ...pick(summary.resource_types, "Type: "),
  ];
}
