// Governance: lifecycle, owners, org units, handoff packages and the governance figures.
import { invoke } from "../ipc";

export interface LifecycleRecord {
  resource_id: string;
  provider: string;
  status: string;
  owner_id?: string | null;
  /** Absent on records that hold for every finding of the resource id. */
  account_id?: string;
}

export interface OwnerRecord {
  id: string;
  display_name: string;
  email?: string | null;
  org_unit_id?: string | null;
  role?: string;
  is_active: boolean;
}

export interface OrgUnitRecord {
  id: string;
  name: string;
  parent_id?: string | null;
  is_active: boolean;
}

export interface GovernanceScorecard {
  scan_runs: number;
  findings: number;
  positive_scan_runs: number;
  positive_scan_rate_pct: number;
  identified_savings: number;
  estimated_co2e_kg_monthly: number;
  avg_savings_per_scan: number;
  avg_findings_per_scan: number;
  active_accounts: number;
  active_providers: number;
  scan_checks_attempted: number;
  scan_checks_succeeded: number;
  scan_checks_failed: number;
  scan_check_success_rate_pct: number;
  last_scan_at?: number | null;
  lifecycle_total: number;
  lifecycle_open: number;
  lifecycle_assigned: number;
  lifecycle_in_progress: number;
  lifecycle_verified: number;
  lifecycle_closed: number;
  overdue_open: number;
  reopened_open: number;
  closure_rate_pct: number;
  overdue_rate_pct: number;
  reopened_rate_pct: number;
}

export interface GovernanceDailyPoint {
  day_ts: number;
  day_label: string;
  day_date: string;
  scan_runs: number;
  positive_scan_runs: number;
  findings: number;
  savings: number;
  estimated_co2e_kg_monthly: number;
  scan_checks_attempted: number;
  scan_checks_succeeded: number;
  scan_checks_failed: number;
  check_success_rate_pct: number;
}

export interface GovernanceProviderRow {
  provider: string;
  scan_runs: number;
  findings: number;
  savings: number;
  estimated_co2e_kg_monthly: number;
  positive_scan_runs: number;
}

export interface GovernanceAccountRow {
  account: string;
  scan_runs: number;
  coverage_pct: number;
}

export interface GovernanceErrorCategoryRow {
  category: string;
  label: string;
  count: number;
  ratio_pct: number;
}

export interface GovernanceErrorTaxonomy {
  taxonomy_version?: string | null;
  total_failed_checks?: number | null;
  categories?: GovernanceErrorCategoryRow[] | null;
}

export interface GovernanceStatsResponse {
  generated_at: number;
  window_days: number;
  window_start_ts: number;
  window_end_ts: number;
  scorecard?: Partial<GovernanceScorecard> | null;
  daily?: GovernanceDailyPoint[] | null;
  providers?: GovernanceProviderRow[] | null;
  accounts?: GovernanceAccountRow[] | null;
  error_taxonomy?: GovernanceErrorTaxonomy | null;
}

export interface OrgLifecycleRow {
  org_unit_id: string;
  org_unit_name: string;
  detected: number;
  triaged: number;
  assigned: number;
  in_progress: number;
  verified: number;
  closed: number;
  total: number;
}

export interface HandoffSummary {
  package_id: string;
  scope_type: string;
  audience: string;
  include_sensitive_fields: boolean;
  findings_count: number;
  identified_savings_monthly: number;
  estimated_co2e_kg_monthly: number;
  created_at: number;
  artifacts: { summary_txt: string; findings_csv: string; manifest_json: string };
}

export interface HandoffPackageDetail extends HandoffSummary {
  summary_text: string;
  findings_csv: string;
  manifest_json: unknown;
}

export interface OwnerAssignment {
  resourceId: string;
  provider: string;
  ownerId: string;
  /** Required when the finding is closed; null otherwise. */
  reopenReason: string | null;
  /** The finding's account: the assignment is then that account's finding's alone. */
  accountId?: string | null;
}

export const getGovernanceStats = (windowDays: number, demoMode: boolean) =>
  invoke<GovernanceStatsResponse>("get_governance_stats", { windowDays, demoMode });

export const getOrgUnitLifecycleSummary = () =>
  invoke<OrgLifecycleRow[] | null>("get_org_unit_lifecycle_summary");

export const listFindingLifecycleRecords = () =>
  invoke<LifecycleRecord[] | null>("list_finding_lifecycle_records");

export const listFindingOwnerRecords = () =>
  invoke<OwnerRecord[] | null>("list_finding_owner_records");

export const listOrgUnitRecords = () => invoke<OrgUnitRecord[] | null>("list_org_unit_records");

export const assignFindingOwnerRecord = (assignment: OwnerAssignment) =>
  invoke<void>("assign_finding_owner_record", { ...assignment });

export const listHandoffPackageRecords = () =>
  invoke<HandoffSummary[] | null>("list_handoff_package_records");

export const getHandoffPackageRecord = (packageId: string) =>
  invoke<HandoffPackageDetail>("get_handoff_package_record", { packageId });

export const createHandoffPackageRecord = (payload: Record<string, unknown>) =>
  invoke<HandoffSummary>("create_handoff_package_record", { payload });

export const getRuntimeOperatorRole = () => invoke<string>("get_runtime_operator_role");
