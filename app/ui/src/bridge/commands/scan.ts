// Scans, their stored results and the scan history.
import { invoke } from "../ipc";

export interface EnrichedFinding {
  id: string;
  provider: string;
  region?: string | null;
  resource_type: string;
  details?: string | null;
  estimated_monthly_cost: number;
  action_type?: string | null;
  account_id?: string | null;
  account_name?: string | null;
  detection_reason?: string | null;
  evidence_summary?: string | null;
  action_caution?: string | null;
  estimation_rationale?: string | null;
  confidence_level?: string | null;
  review_priority?: string | null;
  lifecycle_status?: string | null;
  owner_assigned?: boolean | null;
  is_overdue?: boolean | null;
  was_reopened?: boolean | null;
}

export interface ExplanationTexts {
  id: string;
  detection_reason: string;
  evidence_summary: string;
  action_caution: string;
  estimation_rationale: string;
}

export interface ScanHistoryItem {
  id: number;
  scanned_at: number;
  total_waste: number;
  resource_count: number;
  results_json?: string | null;
  scan_meta?: string | null;
  check_failures?: CheckFailureRecord[];
}

/** The record a scan keeps of a check that could not judge everything, or could not run at all. */
export interface CheckFailureRecord {
  provider: string;
  account: string;
  check: string;
  text: string;
  /** Resources concerned; null when the check could not tell how many. */
  count: number | null;
}

export interface ScanRequest {
  awsProfile: string | null;
  awsRegion: string | null;
  /** Saved account ids; null scans every account (demo). */
  selectedAccounts: string[] | null;
  demoMode: boolean;
  includeKubernetes: boolean;
  kubeconfigPath: string | null;
  kubeContext: string | null;
  includeAiRuntime: boolean;
}

export interface DashboardTotals {
  total_savings: number;
  wasted_resource_count: number;
  cleanup_count: number;
  history: [number, number][];
}

export const runScan = <Finding = EnrichedFinding>(request: ScanRequest) =>
  invoke<Finding[] | null>("run_scan", { ...request });

export const getScanResults = () => invoke<unknown[] | null>("get_scan_results");

export const getEnrichedScanResults = <Finding = EnrichedFinding>() =>
  invoke<Finding[] | null>("get_enriched_scan_results");

/**
 * The enriched findings without their explanation texts: the results table's rows. They come as
 * one table of keys and value rows, which is half the text of one object per finding; each row
 * is read back into one record literal, so that every record has the same shape.
 */
export async function getEnrichedScanRows(): Promise<EnrichedFinding[]> {
  const table = await invoke<{ keys: string[]; rows: unknown[][] } | null>(
    "get_enriched_scan_rows",
  );
  if (!table) return [];
  const at = (key: keyof EnrichedFinding) => table.keys.indexOf(key);
  const [id, provider, region, type, details, cost, action] = [
    at("id"),
    at("provider"),
    at("region"),
    at("resource_type"),
    at("details"),
    at("estimated_monthly_cost"),
    at("action_type"),
  ];
  const [accountId, accountName, confidence, priority, status, owned, overdue, reopened] = [
    at("account_id"),
    at("account_name"),
    at("confidence_level"),
    at("review_priority"),
    at("lifecycle_status"),
    at("owner_assigned"),
    at("is_overdue"),
    at("was_reopened"),
  ];
  return table.rows.map((row) => ({
    id: row[id] as string,
    provider: row[provider] as string,
    region: row[region] as string | null,
    resource_type: row[type] as string,
    details: row[details] as string | null,
    estimated_monthly_cost: row[cost] as number,
    action_type: row[action] as string | null,
    account_id: row[accountId] as string | null,
    account_name: row[accountName] as string | null,
    confidence_level: row[confidence] as string | null,
    review_priority: row[priority] as string | null,
    lifecycle_status: row[status] as string | null,
    owner_assigned: row[owned] as boolean | null,
    is_overdue: row[overdue] as boolean | null,
    was_reopened: row[reopened] as boolean | null,
  }));
}

/** The explanation texts of the current findings with these ids, in the findings' order. */
export const getFindingExplanations = (ids: readonly string[]) =>
  invoke<ExplanationTexts[] | null>("get_finding_explanations", { ids });

export const replaceScanResults = (resources: unknown) =>
  invoke<void>("replace_scan_results", { resources });

export const clearScanResults = () => invoke<void>("clear_scan_results");

export const markResourceHandled = (id: string, provider: string, note: string) =>
  invoke<void>("mark_resource_handled", { id, provider, note });

export const getDashboardStats = (demoMode: boolean) =>
  invoke<DashboardTotals | null>("get_dashboard_stats", { demoMode });

export const getScanHistory = () => invoke<ScanHistoryItem[] | null>("get_scan_history");

/** The failure records of the newest completed scan. */
export const getLatestScanCheckFailures = () =>
  invoke<CheckFailureRecord[] | null>("get_latest_scan_check_failures");

export const deleteScanHistory = (id: number) => invoke<void>("delete_scan_history", { id });
