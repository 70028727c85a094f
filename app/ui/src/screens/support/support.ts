// The support center's figures and its snapshot text. The snapshot is built only from answers
// that carry no secret (the support snapshot's five plain settings, counts, the log overview and
// log lines), so it can be handed on as it is.
import { parseFeedbackHistory } from "../feedback/feedback";
import type {
  SupportSnapshot,
  SystemLogOverview,
  SystemLogRecord,
} from "../../bridge/commands/logs";

/** The warning and error records with the highest line numbers, newest first, five at most. */
export const recentSignals = (records: readonly SystemLogRecord[]) =>
  records
    .filter((record) => record.level === "error" || record.level === "warn")
    .sort((a, b) => b.line_number - a.line_number)
    .slice(0, 5);

export const NO_SUBMISSIONS = "No local submissions";

/** The number of stored feedback records and the newest one's status. */
export function feedbackFigures(raw: string | null) {
  const stored = parseFeedbackHistory(raw);
  if (stored.unreadable !== null) return { count: 0, latest: NO_SUBMISSIONS };
  const first = stored.records[0] as { status?: unknown } | undefined;
  const status = typeof first?.status === "string" ? first.status : "";
  return { count: stored.records.length, latest: status || NO_SUBMISSIONS };
}

export const signalArea = (record: SystemLogRecord) => record.area || "general";
export const signalWhen = (record: SystemLogRecord) =>
  record.timestamp || `line ${record.line_number}`;

export function signalLine(record: SystemLogRecord): string {
  const text = record.message || record.raw;
  return `- ${signalWhen(record)} | ${record.level.toUpperCase()} | ${signalArea(record)} | ${text}`;
}

export interface SnapshotState {
  generated: string;
  snapshot: SupportSnapshot | null;
  overview: SystemLogOverview | null;
  updated: string;
  auditRows: number;
  feedbackCount: number;
  latestFeedback: string;
  signals: readonly SystemLogRecord[];
}

const orDash = (value: unknown) =>
  value === null || value === undefined || value === "" ? "-" : String(value);

export function buildSupportSnapshotText(state: SnapshotState): string {
  const settings = state.snapshot?.settings ?? {};
  const setting = (key: string) => orDash(settings[key]);
  const snapshotRecords = state.snapshot?.recent_log_records ?? [];
  const listed = snapshotRecords.length ? snapshotRecords : state.signals;
  return [
    "Veydrin Support Snapshot",
    `Generated: ${state.generated}`,
    "",
    `App Version: ${orDash(state.snapshot?.app_version)}`,
    `Audit Rows: ${state.auditRows}`,
    `Feedback Records: ${state.feedbackCount}`,
    `Latest Feedback Status: ${state.latestFeedback}`,
    `System Log Exists: ${state.overview?.exists ? "yes" : "no"}`,
    `System Log Path: ${orDash(state.overview?.path)}`,
    `System Log Updated: ${state.updated}`,
    `System Log Total Lines: ${state.overview?.total_lines ?? 0}`,
    `System Log Error Lines: ${state.overview?.error_lines ?? 0}`,
    `API Bind Host: ${setting("api_bind_host")}`,
    `API Port: ${setting("api_port")}`,
    `API TLS Enabled: ${setting("api_tls_enabled")}`,
    `Proxy Mode: ${setting("proxy_mode")}`,
    `Notification Trigger Mode: ${setting("notification_trigger_mode")}`,
    "",
    "Recent Runtime Signals:",
    ...(listed.length ? listed.map(signalLine) : ["- No recent warning or error lines"]),
  ].join("\n");
}
