// The audit log, the system log files and the support snapshot.
import type { AuditLog } from "../../screens/logs/auditLog";
import type { SystemLogOverview, SystemLogResponse } from "../../screens/logs/systemLogs";
import type { SupportSnapshot } from "../../screens/support/support";
import { invoke } from "../ipc";

/** One page of the audit log, optionally bounded by dates (seconds). */
export const getAuditLogs = (dateFrom: number | null, dateTo: number | null, page: number) =>
  invoke<AuditLog[] | null>("get_audit_logs", { dateFrom, dateTo, page });

export const readSystemLogs = () => invoke<SystemLogResponse>("read_system_logs");

export const getSystemLogOverview = () => invoke<SystemLogOverview>("get_system_log_overview");

export const openSystemLogLocation = () => invoke<void>("open_system_log_location");

export const openSystemLogFile = () => invoke<void>("open_system_log_file");

export const getSupportSnapshot = () => invoke<SupportSnapshot>("get_support_snapshot");
