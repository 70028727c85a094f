// Scans, their stored results and the scan history.
import type { ScanHistoryItem } from "../../screens/history/history";
import type { ExplanationTexts } from "../../screens/results/explanations";
import type { EnrichedFinding } from "../../screens/results/findings";
import { invoke } from "../ipc";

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
 * one table of keys and value rows, which is half the text of one object per finding.
 */
export async function getEnrichedScanRows(): Promise<EnrichedFinding[]> {
  const table = await invoke<{ keys: string[]; rows: unknown[][] } | null>(
    "get_enriched_scan_rows",
  );
  if (!table) return [];
  const { keys, rows } = table;
  return rows.map((row) => {
    const finding: Record<string, unknown> = {};
    for (let i = 0; i < keys.length; i += 1) finding[keys[i]] = row[i];
    return finding as unknown as EnrichedFinding;
  });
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

export const deleteScanHistory = (id: number) => invoke<void>("delete_scan_history", { id });
