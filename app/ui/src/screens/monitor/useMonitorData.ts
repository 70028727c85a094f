import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import {
  collectMetrics,
  getMonitorSnapshots,
  getResourceMetrics,
  type MonitorMetric,
  type MonitorSnapshot,
} from "../../bridge/commands/monitor";
import { errorText } from "../../bridge/ipc";
import { isDemoMode } from "../../shell/preferences";
import { AUTO_REFRESH_SECONDS, CLOCK_TICK_SECONDS } from "./monitor";

const nowSeconds = () => Math.floor(Date.now() / 1000);

/**
 * The metric rows and the window's snapshots: loaded at once and quietly every two minutes,
 * collected from the clouds on request, with the clock the ages are read against.
 */
export function useMonitorData() {
  const [rows, setRows] = useState<MonitorMetric[]>([]);
  const [points, setPoints] = useState<MonitorSnapshot[]>([]);
  const [collecting, setCollecting] = useState(false);
  const [error, setError] = useState("");
  const [now, setNow] = useState(nowSeconds);
  const [windowDays, setWindowDays] = useState<number>(30);
  const windowRef = useRef(windowDays);
  windowRef.current = windowDays;

  const load = useCallback(async (days: number, quiet: boolean) => {
    if (!quiet) setCollecting(true);
    try {
      const demoMode = isDemoMode();
      const [metrics, snapshots] = await Promise.all([
        getResourceMetrics(demoMode),
        getMonitorSnapshots(demoMode, days),
      ]);
      setRows(metrics ?? []);
      setPoints(snapshots ?? []);
      setNow(nowSeconds());
    } catch (failure) {
      console.warn("Failed to load health metrics:", failure);
    } finally {
      if (!quiet) setCollecting(false);
    }
  }, []);

  // A load at once, a quiet load every 120 s and a clock tick every 30 s, per window.
  useEffect(() => {
    load(windowDays, false);
    const refresh = setInterval(() => load(windowDays, true), AUTO_REFRESH_SECONDS * 1000);
    const tick = setInterval(() => setNow(nowSeconds()), CLOCK_TICK_SECONDS * 1000);
    return () => {
      clearInterval(refresh);
      clearInterval(tick);
    };
  }, [windowDays, load]);

  const refreshMetrics = async () => {
    setCollecting(true);
    setError("");
    try {
      if (isDemoMode()) {
        await load(windowRef.current, true);
        return;
      }
      const collected = await collectMetrics();
      setRows(collected ?? []);
      const snapshots = await getMonitorSnapshots(false, windowRef.current);
      setPoints(snapshots ?? []);
      setNow(nowSeconds());
    } catch (failure) {
      setError(`Collection failed: ${errorText(failure)}`);
    } finally {
      setCollecting(false);
    }
  };

  return { rows, points, collecting, error, now, windowDays, setWindowDays, refreshMetrics };
}
