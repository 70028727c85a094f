import { useCallback, useEffect, useState } from "preact/hooks";
import {
  getAuditLogs,
  getSupportSnapshot,
  getSystemLogOverview,
  readSystemLogs,
  type SupportSnapshot,
  type SystemLogOverview,
  type SystemLogRecord,
} from "../../bridge/commands/logs";
import { storageKeys } from "../../shell/preferences";
import { NO_SUBMISSIONS, feedbackFigures, recentSignals } from "./support";

function readStoredFeedback(): string | null {
  try {
    return localStorage.getItem(storageKeys.feedbackHistory);
  } catch {
    return null;
  }
}

/**
 * What the support center shows of the log file, the audit log, the support snapshot and the
 * feedback kept on this machine: read when the screen opens and on refresh, each part on its
 * own, so one that fails leaves the others.
 */
export function useSupportOverview() {
  const [overview, setOverview] = useState<SystemLogOverview | null>(null);
  const [snapshot, setSnapshot] = useState<SupportSnapshot | null>(null);
  const [auditRows, setAuditRows] = useState(0);
  const [auditNotice, setAuditNotice] = useState("");
  const [signals, setSignals] = useState<SystemLogRecord[]>([]);
  const [feedbackCount, setFeedbackCount] = useState(0);
  const [latestFeedback, setLatestFeedback] = useState(NO_SUBMISSIONS);
  const [refreshing, setRefreshing] = useState(false);
  const refresh = useCallback(async () => {
    setRefreshing(true);
    const [logOverview, audit, logs, support] = await Promise.allSettled([
      getSystemLogOverview(),
      getAuditLogs(null, null, 1),
      readSystemLogs(),
      getSupportSnapshot(),
    ]);
    try {
      if (logOverview.status === "fulfilled") setOverview(logOverview.value);
      if (support.status === "fulfilled") setSnapshot(support.value);
      if (audit.status === "fulfilled") {
        setAuditRows((audit.value ?? []).length);
        setAuditNotice("");
      } else {
        setAuditRows(0);
        setAuditNotice("Audit Log is currently unavailable.");
      }
      setSignals(logs.status === "fulfilled" ? recentSignals(logs.value.records ?? []) : []);
    } catch (error) {
      console.error("Support hub refresh failed", error);
    }
    const feedback = feedbackFigures(readStoredFeedback());
    setFeedbackCount(feedback.count);
    setLatestFeedback(feedback.latest);
    setRefreshing(false);
  }, []);
  useEffect(() => {
    refresh();
  }, [refresh]);

  return {
    overview,
    snapshot,
    auditRows,
    auditNotice,
    signals,
    feedbackCount,
    latestFeedback,
    refreshing,
    refresh,
  };
}
