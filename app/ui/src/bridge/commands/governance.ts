// Governance: lifecycle, owners, org units, handoff packages and the governance figures.
import type { GovernanceStatsResponse, OrgLifecycleRow } from "../../screens/governance/governance";
import type { HandoffSummary } from "../../screens/results/HandoffPanel";
import type { LifecycleRecord, OrgUnitRecord, OwnerRecord } from "../../screens/results/findings";
import { invoke } from "../ipc";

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
