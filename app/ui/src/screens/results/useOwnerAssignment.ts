import { useState } from "preact/hooks";
import { assignFindingOwnerRecord } from "../../bridge/commands/governance";
import { errorText } from "../../bridge/ipc";
import type { Notice } from "../../shared/useTimedMessage";
import { lifecycleStatusOf, type Governance } from "./findings";
import type { ReopenState } from "./ResultsDialogs";
import type { EnrichedFinding } from "../../bridge/commands/scan";

interface Context {
  findings: readonly EnrichedFinding[];
  governance: Governance;
  reloadGovernance: () => Promise<void>;
  showNotice: (notice: Notice) => void;
}

const label = (finding: EnrichedFinding) => `${finding.id} (${finding.resource_type})`;
const assign = (finding: EnrichedFinding, ownerId: string, reopenReason: string | null) =>
  assignFindingOwnerRecord({
    resourceId: finding.id,
    provider: finding.provider,
    ownerId,
    reopenReason,
    accountId: finding.account_id ?? null,
  });

/**
 * Owner assignment, per row and for the selection. A closed finding is only reassigned with a
 * reopen reason, asked for in the reopen dialog.
 */
export function useOwnerAssignment({
  findings,
  governance,
  reloadGovernance,
  showNotice,
}: Context) {
  const [pendingOwner, setPendingOwner] = useState<Record<string, string>>({});
  const [assigningId, setAssigningId] = useState<string | null>(null);
  const [batchOwner, setBatchOwner] = useState("");
  const [reopen, setReopen] = useState<ReopenState | null>(null);
  const [reopenReason, setReopenReason] = useState("");
  const [reopenBusy, setReopenBusy] = useState(false);

  const dropPending = (id: string) => setPendingOwner(({ [id]: _, ...rest }) => rest);
  const askReopen = (state: ReopenState) => {
    setReopenReason("");
    setReopen(state);
  };

  const assignOne = async (finding: EnrichedFinding) => {
    const ownerId = pendingOwner[finding.id];
    if (!ownerId || assigningId) return;
    if (lifecycleStatusOf(governance, finding) === "closed") {
      askReopen({ mode: "single", ownerId, ids: [finding.id], labels: [label(finding)] });
      return;
    }
    setAssigningId(finding.id);
    try {
      await assign(finding, ownerId, null);
      await reloadGovernance();
      dropPending(finding.id);
      showNotice({ kind: "success", text: `Assigned ${finding.id} to ${ownerId}.` });
    } catch (error) {
      showNotice({ kind: "error", text: `Failed to assign owner: ${errorText(error)}` });
    } finally {
      setAssigningId(null);
    }
  };

  // The selection's rows are given: select-all's may come after the render that offered them.
  const assignBatch = async (chosen: readonly EnrichedFinding[]) => {
    if (!batchOwner || chosen.length === 0) return;
    const closed = chosen.filter((f) => lifecycleStatusOf(governance, f) === "closed");
    if (closed.length) {
      askReopen({
        mode: "batch",
        ownerId: batchOwner,
        ids: closed.map((f) => f.id),
        labels: closed.map(label),
      });
      return;
    }
    let assigned = 0;
    for (const finding of chosen) {
      try {
        await assign(finding, batchOwner, null);
        assigned += 1;
      } catch (error) {
        console.warn(`Failed to assign ${finding.id}:`, error);
      }
    }
    await reloadGovernance();
    showNotice({
      kind: assigned > 0 ? "success" : "error",
      text: `Batch assigned ${assigned}/${chosen.length} findings to ${batchOwner}.`,
    });
  };

  const cancelReopen = () => {
    setReopen(null);
    setReopenReason("");
  };

  const confirmReopen = async () => {
    if (!reopen || reopenBusy) return;
    const reason = reopenReason.trim();
    if (!reason) {
      showNotice({
        kind: "error",
        text: "Reopen reason is required before assigning a closed finding.",
      });
      return;
    }
    setReopenBusy(true);
    let assigned = 0;
    try {
      const byId = new Map(findings.map((f) => [f.id, f]));
      for (const id of reopen.ids) {
        const finding = byId.get(id);
        if (!finding) continue;
        await assign(finding, reopen.ownerId, reason);
        assigned += 1;
      }
    } catch (error) {
      showNotice({ kind: "error", text: `Failed to assign owner: ${errorText(error)}` });
      setReopenBusy(false);
      return;
    }
    await reloadGovernance();
    if (reopen.mode === "single") {
      const id = reopen.ids[0];
      dropPending(id);
      showNotice({ kind: "success", text: `Reopened and reassigned ${id} to ${reopen.ownerId}.` });
    } else {
      showNotice({
        kind: "success",
        text: `Reopened and batch assigned ${assigned}/${reopen.ids.length} closed findings to ${reopen.ownerId}.`,
      });
    }
    setReopenBusy(false);
    cancelReopen();
  };

  return {
    pendingOwner,
    choosePending: (id: string, owner: string) =>
      setPendingOwner((current) => ({ ...current, [id]: owner })),
    assigningId,
    assignOne,
    batchOwner,
    setBatchOwner,
    assignBatch,
    reopen,
    reopenReason,
    setReopenReason,
    reopenBusy,
    confirmReopen,
    cancelReopen,
  };
}
