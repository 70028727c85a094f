import { useState } from "preact/hooks";
import {
  confirmCleanup,
  getCleanupOffers,
  isOffered,
  type CleanupAnswer,
  type CleanupOffer,
  type FindingOutcome,
} from "../../bridge/commands/cleanup";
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
  clearSelection: () => void;
  showNotice: (notice: Notice) => void;
}

/** What the plan does with one selected finding, as the review shows it before the run. */
export type PlanStep = "delete" | "not_offered" | "left_out" | "checking";

/** The plan review's outcome line: success, some findings not cleaned, or the run's failure. */
export interface PlanOutcome {
  kind: "success" | "partial" | "error";
  text: string;
}

// The outcome lists this many of the findings that were not cleaned.
const LISTED_OUTCOMES = 100;

/**
 * The step of a finding: only DELETE findings are sent; of those, the kinds the back end's
 * cleanup offers (`offers`, null until read) are deleted, the others are not offered here.
 * Demonstration mode counts every one as cleaned.
 */
export function planStep(
  finding: EnrichedFinding,
  offers: readonly CleanupOffer[] | null,
  demo: boolean,
): PlanStep {
  if (finding.action_type !== "DELETE") return "left_out";
  if (demo) return "delete";
  if (offers === null) return "checking";
  return isOffered(offers, finding) ? "delete" : "not_offered";
}

function outcomeText(outcome: FindingOutcome | undefined): string {
  if (outcome?.outcome === "not_offered") return `not offered here: ${outcome.reason}`;
  if (outcome?.outcome === "left") return `left: ${outcome.reason}`;
  return "no outcome was reported";
}

/**
 * The outcome of a run over the findings sent: success only when every one was cleaned;
 * otherwise how many were, and each of the others with what happened to it.
 */
export function runOutcome(sent: readonly EnrichedFinding[], answer: CleanupAnswer): PlanOutcome {
  const outcomes = answer.outcomes ?? [];
  const others = sent.flatMap((finding, i) =>
    outcomes[i]?.outcome === "cleaned"
      ? []
      : [`${finding.id} (${finding.resource_type}): ${outcomeText(outcomes[i])}`],
  );
  if (others.length === 0)
    return { kind: "success", text: "Success: Cleanup executed successfully." };
  const listed = others.slice(0, LISTED_OUTCOMES);
  if (others.length > listed.length) listed.push(`And ${others.length - listed.length} more.`);
  return {
    kind: "partial",
    text: [
      `Cleaned ${sent.length - others.length} of ${sent.length} findings. Not cleaned:`,
      ...listed,
    ].join("\n"),
  };
}

/**
 * The cleanup plan of the selection and its execution, and "Ignore" (mark handled). Both ask
 * for confirmation first; both take the rows they acted on out of the list, a cleanup only the
 * rows it cleaned.
 */
export function useCleanup({
  allKeys,
  selection,
  selected,
  removeFindings,
  clearSelection,
  showNotice,
}: Context) {
  const [planOpen, setPlanOpen] = useState(false);
  const [planOutcome, setPlanOutcome] = useState<PlanOutcome | null>(null);
  const [executing, setExecuting] = useState(false);
  const [confirmKind, setConfirmKind] = useState<"execute_plan" | "mark_handled" | null>(null);
  const [confirmBusy, setConfirmBusy] = useState(false);
  const [offers, setOffers] = useState<readonly CleanupOffer[] | null>(null);
  const [offersError, setOffersError] = useState<string | null>(null);
  // The findings the last run was planned over: the review keeps showing them once the run has
  // cleared the selection.
  const [ran, setRan] = useState<readonly EnrichedFinding[] | null>(null);

  const openPlan = () => {
    setPlanOutcome(null);
    setRan(null);
    setPlanOpen(true);
    if (offers !== null) return;
    setOffersError(null);
    getCleanupOffers()
      .then(setOffers)
      .catch((error) => setOffersError(errorText(error)));
  };
  const demo = isDemoMode();

  const executeCleanup = async () => {
    setExecuting(true);
    setConfirmBusy(true);
    const deletions = selected.filter((f) => f.action_type === "DELETE");
    setRan(selected);
    try {
      const answer = await confirmCleanup(deletions, isDemoMode());
      const outcome = runOutcome(deletions, answer);
      setPlanOutcome(outcome);
      const cleaned = deletions.filter((_, i) => answer.outcomes?.[i]?.outcome === "cleaned");
      await removeFindings(new Set(cleaned.map(findingKey)));
      clearSelection();
      // A run that left findings keeps the review open, so that they can be read.
      if (outcome.kind === "success") setTimeout(() => setPlanOpen(false), 2000);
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
    planFindings: ran ?? selected,
    planStep: (finding: EnrichedFinding) => planStep(finding, offers, demo),
    offersError,
    executing,
    confirmKind,
    askConfirm: setConfirmKind,
    confirmBusy,
    confirm: confirmKind === "execute_plan" ? executeCleanup : markHandled,
  };
}
