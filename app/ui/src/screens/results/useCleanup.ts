import { useState } from "preact/hooks";
import { confirmCleanup } from "../../bridge/commands/cleanup";
import { markResourceHandled, type EnrichedFinding } from "../../bridge/commands/scan";
import { errorText } from "../../bridge/ipc";
import { isDemoMode } from "../../shell/preferences";
import type { Notice } from "../../shared/useTimedMessage";

interface Context {
  findings: readonly EnrichedFinding[];
  selection: readonly string[];
  selected: readonly EnrichedFinding[];
  removeFindings: (ids: ReadonlySet<string>) => void;
  showNotice: (notice: Notice) => void;
}

/**
 * The cleanup plan of the selection and its execution, and "Ignore" (mark handled). Both ask
 * for confirmation first; both take the rows they acted on out of the list.
 */
export function useCleanup({ findings, selection, selected, removeFindings, showNotice }: Context) {
  const [planOpen, setPlanOpen] = useState(false);
  const [planOutcome, setPlanOutcome] = useState<Notice | null>(null);
  const [executing, setExecuting] = useState(false);
  const [confirmKind, setConfirmKind] = useState<"execute_plan" | "mark_handled" | null>(null);
  const [confirmBusy, setConfirmBusy] = useState(false);

  const openPlan = () => {
    setPlanOutcome(null);
    setPlanOpen(true);
  };

  const executeCleanup = async () => {
    setExecuting(true);
    setConfirmBusy(true);
    const deletions = selected.filter((f) => f.action_type === "DELETE");
    try {
      await confirmCleanup(deletions, isDemoMode());
      setPlanOutcome({ kind: "success", text: "Success: Cleanup executed successfully." });
      removeFindings(new Set(deletions.map((f) => f.id)));
      setTimeout(() => setPlanOpen(false), 2000);
    } catch (error) {
      setPlanOutcome({ kind: "error", text: `Error: ${errorText(error)}` });
    } finally {
      setExecuting(false);
      setConfirmBusy(false);
      setConfirmKind(null);
    }
  };

  const markHandled = async () => {
    setConfirmBusy(true);
    try {
      if (isDemoMode()) {
        removeFindings(new Set(selection));
        showNotice({
          kind: "success",
          text: "Selected demo resources were hidden from this list.",
        });
        return;
      }
      const byId = new Map(findings.map((f) => [f.id, f]));
      for (const id of selection) {
        const finding = byId.get(id);
        if (finding) await markResourceHandled(finding.id, finding.provider, "Manual");
      }
      removeFindings(new Set(selection));
      showNotice({ kind: "success", text: "Selected resources were marked as handled." });
    } catch (error) {
      showNotice({
        kind: "error",
        text: `Failed to mark resources as handled: ${errorText(error)}`,
      });
    } finally {
      setConfirmBusy(false);
      setConfirmKind(null);
    }
  };

  return {
    planOpen,
    openPlan,
    closePlan: () => setPlanOpen(false),
    planOutcome,
    executing,
    confirmKind,
    askConfirm: setConfirmKind,
    confirmBusy,
    confirm: confirmKind === "execute_plan" ? executeCleanup : markHandled,
  };
}
