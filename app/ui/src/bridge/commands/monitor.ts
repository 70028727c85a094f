// Live resource metrics and their stored snapshots.
import type { MonitorMetric, MonitorSnapshot } from "../../screens/monitor/monitor";
import { invoke } from "../ipc";

export const getResourceMetrics = <Metric = MonitorMetric>(demoMode: boolean) =>
  invoke<Metric[] | null>("get_resource_metrics", { demoMode });

export const getMonitorSnapshots = (demoMode: boolean, windowDays: number) =>
  invoke<MonitorSnapshot[] | null>("get_monitor_snapshots", { demoMode, windowDays });

export const collectMetrics = () =>
  invoke<MonitorMetric[] | null>("collect_metrics", { awsProfile: null, awsRegion: null });
