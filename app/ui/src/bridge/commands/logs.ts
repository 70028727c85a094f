// The audit log, the system log files and the support snapshot.
import { invoke } from "../ipc";

export interface AuditLog {
  id: number;
  action: string;
  target: string;
  details: string;
  created_at: number;
}

export interface SystemLogRecord {
  line_number: number;
  timestamp?: string | null;
  level: string;
  area: string;
  event: string;
  message: string;
  raw: string;
}

export interface SystemLogOverview {
  path: string;
  exists: boolean;
  size_bytes: number;
  updated_at?: number | null;
  total_lines: number;
  error_lines: number;
}

export interface SystemLogResponse {
  overview: SystemLogOverview;
  records: SystemLogRecord[];
}

export interface SupportSnapshot {
  app_version?: string | null;
  settings?: Record<string, unknown> | null;
  recent_log_records?: SystemLogRecord[] | null;
}

/** One page of the audit log, optionally bounded by dates (seconds). */
export const getAuditLogs = (dateFrom: number | null, dateTo: number | null, page: number) =>
  invoke<AuditLog[] | null>("get_audit_logs", { dateFrom, dateTo, page });

export const readSystemLogs = () => invoke<SystemLogResponse>("read_system_logs");

export const getSystemLogOverview = () => invoke<SystemLogOverview>("get_system_log_overview");

export const openSystemLogLocation = () => invoke<void>("open_system_log_location");

export const openSystemLogFile = () => invoke<void>("open_system_log_file");

export const getSupportSnapshot = () => invoke<SupportSnapshot>("get_support_snapshot");
