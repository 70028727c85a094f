// Deleting resources the user confirmed, and which kinds of finding the back end can delete.
import { invoke } from "../ipc";
import type { DashboardTotals, EnrichedFinding } from "./scan";

/**
 * What the cleanup did with one finding it was sent: cleaned it; found no cleanup here for its
 * provider or kind (the reason names the console to use instead); or left it, the reason in the
 * user's words. A refusal of the provider ends the command with its error instead.
 */
export interface FindingOutcome {
  id: string;
  outcome: "cleaned" | "not_offered" | "left";
  reason: string;
}

/** The refreshed dashboard totals, and one outcome per finding sent, in their order. */
export interface CleanupAnswer extends DashboardTotals {
  outcomes: FindingOutcome[];
}

/** A kind the cleanup takes: provider text and resource type, both exact; no type: every kind. */
export interface CleanupOffer {
  provider: string;
  resource_type?: string;
}

export const confirmCleanup = (resources: readonly EnrichedFinding[], demoMode: boolean) =>
  invoke<CleanupAnswer>("confirm_cleanup", { resources, demoMode });

export const getCleanupOffers = () => invoke<CleanupOffer[]>("get_cleanup_offers");

/** Whether the cleanup takes the finding's provider and kind, as the back end's rows say. */
export const isOffered = (
  offers: readonly CleanupOffer[],
  finding: Pick<EnrichedFinding, "provider" | "resource_type">,
) =>
  offers.some(
    (offer) =>
      offer.provider === finding.provider &&
      (offer.resource_type === undefined || offer.resource_type === finding.resource_type),
  );
