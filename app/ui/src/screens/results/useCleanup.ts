import { useState } from "preact/hooks";
import { confirmCleanup } from "../../bridge/commands/cleanup";
import { markResourceHandled, type EnrichedFinding } from "../../bridge/commands/scan";
import { errorText } from "../../bridge/ipc";
import { isDemoMode } from "../../shell/preferences";
import type { Notice } from "../../shared/useTimedMessage";
import { findingKey } from "./findings";

interface Context {
  /** The row keys of the whole list (findingKey: the id, NUL, the account id). */
  allKeys: () => Promise<readonly string[]>;
  selection: readonly string[];
  selected: readonly EnrichedFinding[];
  removeFindings: (keys: ReadonlySet<string>) => Promise<void>;
  showNotice: (notice: Notice) => void;
}

/**
 * The cleanup plan of the selection and its execution, and "Ignore" (mark handled). Both ask
 * for confirmation first; both take the rows they acted on out of the list.
 */
export function useCleanup({ allKeys, selection, selected, removeFindings, showNotice }: Context) {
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
      await removeFindings(new Set(deletions.map(findingKey)));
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
        await removeFindings(new Set(selection));
        showNotice({
          kind: "success",
          text: "Selected demo resources were hidden from this list.",
        });
        return;
      }
      // A finding that names its account is marked, and leaves the list, alone; a mark without
      // an account goes by resource id: every finding of that id leaves the list.
      const ids = new Set(selected.filter((f) => !f.account_id).map((f) => f.id));
      const keys = new Set(selected.filter((f) => f.account_id).map(findingKey));
      for (const finding of selected)
        await markResourceHandled(
          finding.id,
          finding.provider,
          "Manual",
          finding.account_id ?? null,
        );
      const idOf = (key: string) => key.slice(0, key.indexOf("\u0000"));
      await removeFindings(
        new Set((await allKeys()).filter((key) => keys.has(key) || ids.has(idOf(key)))),
      );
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
