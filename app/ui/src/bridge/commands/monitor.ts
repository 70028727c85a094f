// Live resource metrics and their stored snapshots.
import { invoke } from "../ipc";

export interface MonitorMetric {
  id: string;
  provider: string;
  region?: string | null;
  resource_type?: string | null;
  name?: string | null;
  status?: string | null;
  cpu_utilization?: number | null;
  network_in_mb?: number | null;
  connections?: number | null;
  updated_at?: number | null;
  source?: string | null;
  account_id?: string | null;
}

export interface MonitorSnapshot {
  collected_at: number;
  total_resources: number;
  idle_resources: number;
  high_load_resources: number;
}

export const getResourceMetrics = <Metric = MonitorMetric>(demoMode: boolean) =>
  invoke<Metric[] | null>("get_resource_metrics", { demoMode });

export const getMonitorSnapshots = (demoMode: boolean, windowDays: number) =>
  invoke<MonitorSnapshot[] | null>("get_monitor_snapshots", { demoMode, windowDays });

export const collectMetrics = () =>
  invoke<MonitorMetric[] | null>("collect_metrics", { awsProfile: null, awsRegion: null });
