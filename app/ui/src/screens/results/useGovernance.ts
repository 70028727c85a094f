import { useCallback, useEffect, useMemo, useState } from "preact/hooks";
import {
  getRuntimeOperatorRole,
  listFindingLifecycleRecords,
  listFindingOwnerRecords,
  listOrgUnitRecords,
  type LifecycleRecord,
  type OrgUnitRecord,
  type OwnerRecord,
} from "../../bridge/commands/governance";
import type { Governance } from "./findings";

/** Lifecycle records, owners, org units and the operator's role, loaded on first display. */
export function useGovernance() {
  const [lifecycle, setLifecycle] = useState<Map<string, LifecycleRecord>>(new Map());
  const [owners, setOwners] = useState<OwnerRecord[]>([]);
  const [orgUnits, setOrgUnits] = useState<OrgUnitRecord[]>([]);
  const [role, setRole] = useState<"owner" | "manager">("owner");

  const reload = useCallback(async () => {
    try {
      const [records, ownerList, units] = await Promise.all([
        listFindingLifecycleRecords(),
        listFindingOwnerRecords(),
        listOrgUnitRecords(),
      ]);
      setLifecycle(new Map((records ?? []).map((record) => [record.resource_id, record])));
      setOwners(ownerList ?? []);
      setOrgUnits(units ?? []);
    } catch (error) {
      console.warn("Failed to load governance lists:", error);
    }
  }, []);

  useEffect(() => {
    reload();
    getRuntimeOperatorRole()
      .then((answer) => setRole(answer === "manager" ? "manager" : "owner"))
      .catch(() => setRole("owner"));
  }, []);

  const governance: Governance = useMemo(() => ({ lifecycle, owners }), [lifecycle, owners]);
  const activeOwners = useMemo(() => owners.filter((owner) => owner.is_active), [owners]);
  return { governance, activeOwners, orgUnits, role, reload };
}
