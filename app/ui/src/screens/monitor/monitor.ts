// The health metrics figures: the visible rows under the provider filter and search, freshness,
// the signal counts, the CPU buckets of the doughnut and the provider footprint.
import { providerMatchesFilter } from "../../shared/cloudProviders";
import type { MonitorMetric } from "../../bridge/commands/monitor";

export const AUTO_REFRESH_SECONDS = 120;
export const CLOCK_TICK_SECONDS = 30;
export const STALE_AFTER_SECONDS = 1800;
export const monitorWindows = [7, 30, 90] as const;

export function visibleMetrics(rows: readonly MonitorMetric[], provider: string, search: string) {
  const needle = search.toLowerCase();
  return rows.filter((row) => {
    if (!providerMatchesFilter(provider, row.provider)) return false;
    const text = [row.id, row.name, row.account_id, row.resource_type]
      .filter((value) => value !== null && value !== undefined)
      .join(" ")
      .toLowerCase();
    return text.includes(needle);
  });
}

const hasCpu = (row: MonitorMetric): row is MonitorMetric & { cpu_utilization: number } =>
  typeof row.cpu_utilization === "number" && Number.isFinite(row.cpu_utilization);

export interface Freshness {
  lastUpdate: number;
  age: number | null;
  stale: boolean;
}

/** Freshness over all rows, not only the visible ones. */
export function freshness(rows: readonly MonitorMetric[], nowSeconds: number): Freshness {
  const lastUpdate = rows.reduce((max, row) => Math.max(max, Number(row.updated_at) || 0), 0);
  const age = lastUpdate === 0 ? null : Math.max(0, nowSeconds - lastUpdate);
  return { lastUpdate, age, stale: age !== null && age > STALE_AFTER_SECONDS };
}

const ACTIVE_WORDS = ["running", "active", "connected", "configured"];

export function signalCounts(visible: readonly MonitorMetric[]) {
  const cpu = visible.filter(hasCpu);
  return {
    visible: visible.length,
    cpuRows: cpu.length,
    active: visible.filter((row) => {
      const status = String(row.status ?? "").toLowerCase();
      return ACTIVE_WORDS.some((word) => status.includes(word));
    }).length,
    idle: cpu.filter((row) => row.cpu_utilization < 2).length,
    highLoad: cpu.filter((row) => row.cpu_utilization > 80).length,
    accounts: visible.filter((row) => row.resource_type === "Connected Account").length,
  };
}

export const cpuBucketLabels = ["Idle (<2%)", "Low (2-20%)", "Normal (20-80%)", "High (>80%)"];
export const cpuBucketColours = ["#10b981", "#3b82f6", "#f59e0b", "#ef4444"];

export function cpuBuckets(visible: readonly MonitorMetric[]): number[] {
  const counts = [0, 0, 0, 0];
  for (const row of visible.filter(hasCpu)) {
    const cpu = row.cpu_utilization;
    counts[cpu < 2 ? 0 : cpu < 20 ? 1 : cpu <= 80 ? 2 : 3] += 1;
  }
  return counts;
}

/** Visible rows per provider text, the eight largest (ties in order of appearance). */
export function providerFootprint(visible: readonly MonitorMetric[]): [string, number][] {
  const counts = new Map<string, number>();
  for (const row of visible) {
    const key = row.provider || "Unknown";
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  return [...counts].sort((a, b) => b[1] - a[1]).slice(0, 8);
}

export function sourceBadge(source: string | null | undefined): string {
  const text = String(source ?? "");
  if (text.endsWith("_live")) return "Live";
  switch (text) {
    case "aws_cloudwatch":
      return "Live AWS";
    case "profile_config":
      return "Account";
    case "profile_probe":
      return "Probe";
    case "latest_scan":
      return "Scan";
    case "demo":
      return "Demo";
    case "":
      return "Unknown";
    default:
      return text;
  }
}

export function formatAgo(seconds: number): string {
  if (seconds < 60) return `${Math.floor(seconds)}s ago`;
  if (seconds < 3600) return `${Math.floor(seconds / 60)}m ago`;
  return `${Math.floor(seconds / 3600)}h ago`;
}

export type StatusDot = "live" | "failing" | "neutral";

export function statusDot(status: string | null | undefined): StatusDot {
  const text = String(status ?? "").toLowerCase();
  if (["running", "active", "connected"].some((word) => text.includes(word))) return "live";
  if (text.includes("error") || text.includes("missing")) return "failing";
  return "neutral";
}

/** "CPU Avg" colour: red above 80, green below 5. */
export const cpuTone = (cpu: number) => (cpu > 80 ? "high" : cpu < 5 ? "low" : "normal");
