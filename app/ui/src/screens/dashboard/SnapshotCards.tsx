import { Activity, Bell, CheckCircle2, Network } from "lucide-preact";
import { SnapshotCard, Tile } from "./cards";
import { sampleAge } from "./insights";
import type { Navigate } from "./navigate";
import type { Insights } from "./useDashboardData";

/** Health, governance, configuration and support at a glance, each opening its screen. */
export function SnapshotCards(props: {
  insights: Insights;
  loading: boolean;
  onNavigate: Navigate;
}) {
  const { health, governance, config } = props.insights;
  const { onNavigate } = props;
  const nowSeconds = Math.floor(Date.now() / 1000);
  return (
    <div class="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
      <SnapshotCard
        title="Health Snapshot"
        icon={Activity}
        link={props.loading ? "Refreshing..." : "Open Health Metrics"}
        onClick={() => onNavigate("health_metrics")}
        footer={`Last sample: ${sampleAge(health.lastSample, nowSeconds)}`}
      >
        <Tile label="Active" value={`${health.active}/${health.total}`} />
        <Tile label="Idle CPU" value={health.idle} />
        <Tile label="High Load" value={health.highLoad} />
        <Tile
          label="Trend"
          value={
            <span
              class={
                health.trendDelta >= 0
                  ? "text-indigo-600 dark:text-indigo-400"
                  : "text-amber-700 dark:text-amber-400"
              }
            >
              {health.trendDelta >= 0 ? "+" : ""}
              {health.trendDelta}
            </span>
          }
        />
      </SnapshotCard>
      <SnapshotCard
        title="Governance Snapshot"
        icon={CheckCircle2}
        link="Open Governance"
        onClick={() => onNavigate("governance")}
        footer={`Top failure: ${governance.topFailure} (${governance.topFailureCount}) · Failed checks ${governance.failedChecks}`}
      >
        <Tile
          label="Execution Quality"
          value={
            Number.isFinite(governance.successRate)
              ? `${governance.successRate.toFixed(1)}%`
              : "0.0%"
          }
        />
        <Tile label="Findings" value={governance.findings} />
        <Tile label="Scan Runs" value={governance.scanRuns} />
        <Tile label="Active Accounts" value={governance.activeAccounts} />
      </SnapshotCard>
      <SnapshotCard
        title="Configuration Snapshot"
        icon={Network}
        link="Open Configuration"
        onClick={() => onNavigate("configuration")}
        footer={`API TLS: ${config.tls ? "enabled" : "disabled"} · Bind ${config.bindHost}`}
      >
        <Tile label="Connected Accounts" value={config.accounts + config.awsProfiles} />
        <Tile
          label="Notifications"
          value={
            <span class="flex items-center gap-1">
              <Bell size={12} />
              {config.activeChannels} active
            </span>
          }
        />
        <Tile label="Proxy Profiles" value={config.proxyProfiles} />
        <Tile
          label="Network"
          value={
            <span class="flex items-center gap-1">
              <Network size={12} />
              {config.proxyMode}
            </span>
          }
        />
      </SnapshotCard>
      <SnapshotCard
        title="Support Snapshot"
        icon={Bell}
        link="Open Support Center"
        onClick={() => onNavigate("support_center")}
        footer="Centralize runtime diagnostics, operator actions, and product feedback."
      >
        <Tile label="Notifications" value={`${config.activeChannels} active`} />
        <Tile label="Proxy Mode" value={config.proxyMode} />
        <Tile label="Logs" value="Audit + System" />
      </SnapshotCard>
    </div>
  );
}
