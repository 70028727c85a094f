// Scans, their stored results and the scan history.
import { invoke } from "../ipc";
import { getSetting } from "./settings";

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
  /** The HTTP status of the provider's refusal, when the record keeps it (older ones do not). */
  status?: number | null;
}

/**
 * A scan that could read none of its accounts: it stored no history row and left the findings as
 * they were. The back end keeps the newest such scan (setting `last_unread_scan`) until a scan
 * completes.
 */
export interface UnreadScan {
  scanned_at: number;
  /** The scan's error text, as run_scan failed with it. */
  error: string;
  scanned_accounts: string[];
  check_failures: CheckFailureRecord[];
}

/** The newest scan that could read no account, while no scan has completed since; else null. */
export async function getLastUnreadScan(): Promise<UnreadScan | null> {
  const text = await getSetting("last_unread_scan");
  if (!text) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  const scan = value as Partial<UnreadScan> | null;
  if (!scan || typeof scan !== "object" || !Array.isArray(scan.check_failures)) return null;
  return {
    scanned_at: Number(scan.scanned_at) || 0,
    error: String(scan.error ?? ""),
    scanned_accounts: Array.isArray(scan.scanned_accounts) ? scan.scanned_accounts.map(String) : [],
    check_failures: scan.check_failures,
  };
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
  return findingsOfTable(await invoke<RowsTable | null>("get_enriched_scan_rows"));
}

/** The rows table of the results commands: the keys of the records, then one array per record. */
export interface RowsTable {
  keys: string[];
  rows: unknown[][];
}

/** The records of a rows table, each read back into one record literal of the same shape. */
export function findingsOfTable(table: RowsTable | null): EnrichedFinding[] {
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

/** The results screen's filters as the back end reads them (the provider row's names beside). */
export interface ViewFilters {
  search: string;
  provider: string;
  providerNames: string[];
  accountId: string;
  resourceType: string;
  deleteOnly: boolean;
  ownerId: string;
  orgUnitId: string;
}

export interface ViewFigures {
  count: number;
  savings: number;
  co2eMonthlyKg: number;
  co2eAnnualKg: number;
  priorities: { urgent: number; high: number; medium: number; low: number };
  accounts: number;
  deletes: number;
  rightsizes: number;
}

/** One page of an open view of the findings, with the figures of the list and of the filtered set. */
export interface FindingsViewPage {
  view: number;
  total: number;
  figures: ViewFigures;
  filtered: ViewFigures;
  page: number;
  pages: number;
  first: number;
  top: RowsTable;
  rows: RowsTable;
}

/** Opens a view of the current findings (read and ordered once) and answers its first page. */
export const openFindingsView = (filters: ViewFilters, page: number, pageSize: number) =>
  invoke<FindingsViewPage>("open_findings_view", { filters, page, pageSize });

export const getFindingsViewPage = (
  view: number,
  filters: ViewFilters,
  page: number,
  pageSize: number,
) => invoke<FindingsViewPage>("get_findings_view_page", { view, filters, page, pageSize });

/**
 * Writes the results' CSV report of an open view's whole list into the export folder, as the
 * page wrote it (`generatedAt`: the time the page shows), and answers the saved path.
 */
export const exportFindingsCsv = (view: number, filename: string, generatedAt: string) =>
  invoke<string>("export_findings_csv", { view, filename, generatedAt });

/** The row keys of the whole filtered set, in review order. */
export const getFindingsViewKeys = (view: number, filters: ViewFilters) =>
  invoke<string[]>("get_findings_view_keys", { view, filters });

// The rows command: the filtered set (only `keys`, when given; only the stretch from `first`,
// `count` long, when given), in review order, as the back end's table.
const findingsViewRows = (
  view: number,
  filters: ViewFilters,
  keys?: readonly string[],
  first?: number,
  count?: number,
) => invoke<RowsTable | null>("get_findings_view_rows", { view, filters, keys, first, count });

/** The rows of the filtered set (only those of `keys`, when given), in review order. */
export async function getFindingsViewRows(
  view: number,
  filters: ViewFilters,
  keys?: readonly string[],
): Promise<EnrichedFinding[]> {
  return findingsOfTable(await findingsViewRows(view, filters, keys));
}

/** A stretch of the filtered set's rows, in review order, as the back end's table. */
export const getFindingsViewRowsTable = (
  view: number,
  filters: ViewFilters,
  first: number,
  count: number,
) => findingsViewRows(view, filters, undefined, first, count);

/** Takes these rows (by row key) off an open view. */
export const removeFromFindingsView = (view: number, keys: readonly string[]) =>
  invoke<null>("remove_from_findings_view", { view, keys });

/** The explanation texts of the current findings with these ids, in the findings' order. */
export const getFindingExplanations = (ids: readonly string[]) =>
  invoke<ExplanationTexts[] | null>("get_finding_explanations", { ids });

export const replaceScanResults = (resources: unknown) =>
  invoke<void>("replace_scan_results", { resources });

export const clearScanResults = () => invoke<void>("clear_scan_results");

/** With the finding's account, the mark is that account's finding's alone. */
export const markResourceHandled = (
  id: string,
  provider: string,
  note: string,
  accountId: string | null = null,
) => invoke<void>("mark_resource_handled", { id, provider, note, accountId });

export const getDashboardStats = (demoMode: boolean) =>
  invoke<DashboardTotals | null>("get_dashboard_stats", { demoMode });

export const getScanHistory = () => invoke<ScanHistoryItem[] | null>("get_scan_history");

/** The failure records of the newest completed scan. */
export const getLatestScanCheckFailures = () =>
  invoke<CheckFailureRecord[] | null>("get_latest_scan_check_failures");

export const deleteScanHistory = (id: number) => invoke<void>("delete_scan_history", { id });
