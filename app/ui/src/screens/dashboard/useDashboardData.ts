import { useCallback, useState } from "preact/hooks";
import { listAwsProfiles, listCloudProfiles } from "../../bridge/commands/accounts";
import { getAiAnalystSummary, type AnalystSummary } from "../../bridge/commands/analyst";
import { getGovernanceStats } from "../../bridge/commands/governance";
import { getMonitorSnapshots, getResourceMetrics } from "../../bridge/commands/monitor";
import { listNotificationChannels } from "../../bridge/commands/notifications";
import { listProxyProfiles } from "../../bridge/commands/proxies";
import { getDashboardStats, type DashboardTotals } from "../../bridge/commands/scan";
import { getSetting } from "../../bridge/commands/settings";
import type { GovernanceDay } from "./DashboardCharts";
import {
  apiTlsEnabled,
  failureCategories,
  healthSnapshot,
  type FailureCategory,
  type HealthSnapshot,
  type MetricRow,
  type MonitorPoint,
} from "./insights";

export interface GovernanceSnapshot {
  scanRuns: number;
  findings: number;
  successRate: number;
  activeAccounts: number;
  failedChecks: number;
  topFailure: string;
  topFailureCount: number;
}
export interface ConfigSnapshot {
  accounts: number;
  awsProfiles: number;
  activeChannels: number;
  proxyProfiles: number;
  proxyMode: string;
  tls: boolean;
  bindHost: string;
}
export interface Insights {
  points: MonitorPoint[];
  days: GovernanceDay[];
  categories: FailureCategory[];
  analyst: AnalystSummary | null;
  health: HealthSnapshot;
  governance: GovernanceSnapshot;
  config: ConfigSnapshot;
}

export const count = (value: unknown) =>
  typeof value === "number" && Number.isFinite(value) ? value : 0;
export const listLength = (value: unknown) => (Array.isArray(value) ? value.length : 0);

const noTotals: DashboardTotals = {
  total_savings: 0,
  wasted_resource_count: 0,
  cleanup_count: 0,
  history: [],
};
const noInsights: Insights = {
  points: [],
  days: [],
  categories: [],
  analyst: null,
  health: { active: 0, total: 0, idle: 0, highLoad: 0, trendDelta: 0, lastSample: null },
  governance: {
    scanRuns: 0,
    findings: 0,
    successRate: 0,
    activeAccounts: 0,
    failedChecks: 0,
    topFailure: "No failures",
    topFailureCount: 0,
  },
  config: {
    accounts: 0,
    awsProfiles: 0,
    activeChannels: 0,
    proxyProfiles: 0,
    proxyMode: "none",
    tls: true,
    bindHost: "0.0.0.0",
  },
};

/** Everything the window's figures, charts and snapshot cards read, in one round of calls. */
async function readInsights(demo: boolean, days: number): Promise<Insights> {
  const analystCall = getAiAnalystSummary(days).catch(() => null);
  const [metrics, snapshots, stats, accounts, profiles, channels, proxies, mode, tls, host] =
    await Promise.all([
      getResourceMetrics<MetricRow>(demo),
      getMonitorSnapshots(demo, days),
      getGovernanceStats(days, demo),
      listCloudProfiles(),
      listAwsProfiles(),
      listNotificationChannels(),
      listProxyProfiles(),
      getSetting("proxy_mode"),
      getSetting("api_tls_enabled"),
      getSetting("api_bind_host"),
    ]);
  const analyst = await analystCall;
  const points = Array.isArray(snapshots) ? (snapshots as MonitorPoint[]) : [];
  const failures = failureCategories(stats?.error_taxonomy?.categories);
  const scorecard = stats?.scorecard ?? {};
  return {
    points,
    health: healthSnapshot(Array.isArray(metrics) ? metrics : [], points),
    categories: failures.slice(0, 6),
    governance: {
      scanRuns: count(scorecard.scan_runs),
      findings: count(scorecard.findings),
      successRate: count(scorecard.scan_check_success_rate_pct),
      activeAccounts: count(scorecard.active_accounts),
      failedChecks: count(scorecard.scan_checks_failed),
      topFailure: failures[0]?.label ?? "No failures",
      topFailureCount: failures[0]?.count ?? 0,
    },
    days: Array.isArray(stats?.daily) ? stats.daily : [],
    analyst,
    config: {
      accounts: listLength(accounts),
      awsProfiles: listLength(profiles),
      activeChannels: Array.isArray(channels) ? channels.filter((c) => c.is_active).length : 0,
      proxyProfiles: listLength(proxies),
      proxyMode: (mode ?? "").trim().toLowerCase() || "none",
      tls: apiTlsEnabled(tls),
      bindHost: (host ?? "").trim() || "0.0.0.0",
    },
  };
}

/**
 * The dashboard's totals and the insights of the chosen window. A failed insight load empties the
 * charts and the analyst card; the snapshot cards keep their last figures.
 */
export function useDashboardData() {
  const [totals, setTotals] = useState<DashboardTotals>(noTotals);
  const [insights, setInsights] = useState<Insights>(noInsights);
  const [windowDays, setWindowDays] = useState<number>(30);
  // Loading from the start: the screen asks for its first load as it mounts, and a flag that
  // only turned on then would draw the whole dashboard a second time before the first answer.
  const [loadingInsights, setLoadingInsights] = useState(true);

  const loadTotals = useCallback(async (demo: boolean) => {
    try {
      const answer = await getDashboardStats(demo);
      if (answer) setTotals(answer);
    } catch (error) {
      console.error("Failed to load dashboard stats:", error);
    }
  }, []);

  const loadInsights = useCallback(async (demo: boolean, days: number) => {
    setLoadingInsights(true);
    try {
      setInsights(await readInsights(demo, days));
    } catch (error) {
      console.error("Failed to load dashboard insights", error);
      setInsights((current) => ({
        ...current,
        points: [],
        days: [],
        categories: [],
        analyst: null,
      }));
    } finally {
      setLoadingInsights(false);
    }
  }, []);

  const reload = (demo: boolean, days = windowDays) =>
    Promise.all([loadTotals(demo), loadInsights(demo, days)]);

  const chooseWindow = (demo: boolean, days: number) => {
    setWindowDays(days);
    loadInsights(demo, days);
  };

  return { totals, insights, windowDays, loadingInsights, reload, chooseWindow };
}
