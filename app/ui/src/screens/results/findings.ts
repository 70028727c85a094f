// The scan results screen's rules over findings: ranks, review and urgency order, priority counts,
// account keys and the filters. Pure functions, shared by the table, the exports and the tests.
import { providerMatchesFilter } from "../../shared/cloudProviders";
import type { EnrichedFinding } from "../../bridge/commands/scan";
import type { LifecycleRecord, OwnerRecord } from "../../bridge/commands/governance";

const PRIORITY_RANK: Record<string, number> = { urgent: 4, high: 3, medium: 2, low: 1 };
const CONFIDENCE_RANK: Record<string, number> = { high: 3, medium: 2, low: 1 };

const lower = (text: string | null | undefined) => String(text ?? "").toLowerCase();

export const priorityRank = (priority: string | null | undefined) =>
  PRIORITY_RANK[lower(priority)] ?? 0;
export const confidenceRank = (confidence: string | null | undefined) =>
  CONFIDENCE_RANK[lower(confidence)] ?? 0;
const cost = (finding: EnrichedFinding) =>
  Number.isFinite(finding.estimated_monthly_cost) ? finding.estimated_monthly_cost : 0;

export interface PriorityCounts {
  urgent: number;
  high: number;
  medium: number;
  low: number;
}

/** Counts by lower-cased review priority; anything but urgent, high or medium counts as low. */
export function countByPriority(findings: readonly EnrichedFinding[]): PriorityCounts {
  const counts = { urgent: 0, high: 0, medium: 0, low: 0 };
  for (const finding of findings) {
    const priority = lower(finding.review_priority);
    if (priority === "urgent" || priority === "high" || priority === "medium")
      counts[priority] += 1;
    else counts.low += 1;
  }
  return counts;
}

function byUrgency(a: EnrichedFinding, b: EnrichedFinding): number {
  return (
    priorityRank(b.review_priority) - priorityRank(a.review_priority) ||
    confidenceRank(b.confidence_level) - confidenceRank(a.confidence_level) ||
    cost(b) - cost(a)
  );
}

const collator = new Intl.Collator();

/** Review order: priority, confidence and cost, each highest first; then id. */
export function reviewOrder(findings: readonly EnrichedFinding[]): EnrichedFinding[] {
  // The keys are read once per finding into flat arrays, and the positions sorted: the list may
  // hold a hundred thousand findings, and a comparison then reads no finding.
  const count = findings.length;
  const rank = new Int32Array(count);
  const costs = new Float64Array(count);
  const positions = new Array<number>(count);
  for (let i = 0; i < count; i += 1) {
    const finding = findings[i];
    rank[i] = priorityRank(finding.review_priority) * 4 + confidenceRank(finding.confidence_level);
    costs[i] = cost(finding);
    positions[i] = i;
  }
  positions.sort(
    (a, b) =>
      rank[b] - rank[a] || costs[b] - costs[a] || collator.compare(findings[a].id, findings[b].id),
  );
  return positions.map((i) => findings[i]);
}

/** Urgency order of the exports: as the review order, ties keep list order (a stable sort). */
export function urgencyOrder(findings: readonly EnrichedFinding[]): EnrichedFinding[] {
  return [...findings].sort(byUrgency);
}

export const accountKey = (finding: EnrichedFinding) =>
  finding.account_id || finding.account_name || "unattributed";
export const accountLabel = (finding: EnrichedFinding) =>
  finding.account_name || finding.account_id || "Unattributed";

/**
 * A row's own key: two accounts' resources of the same id are two findings, ticked, cleaned and
 * taken off the list one by one.
 */
export const findingKey = (finding: EnrichedFinding) =>
  `${finding.id}\u0000${finding.account_id ?? ""}`;

export const isAction = (finding: EnrichedFinding, action: string) =>
  String(finding.action_type ?? "").toUpperCase() === action;

export interface FindingFilters {
  search: string;
  provider: string;
  accountId: string;
  resourceType: string;
  deleteOnly: boolean;
  ownerId: string;
  orgUnitId: string;
}

export const noFilters: FindingFilters = {
  search: "",
  provider: "All",
  accountId: "",
  resourceType: "",
  deleteOnly: false,
  ownerId: "",
  orgUnitId: "",
};

export interface Governance {
  lifecycle: ReadonlyMap<string, LifecycleRecord>;
  owners: readonly OwnerRecord[];
}

export const lifecycleStatusOf = (governance: Governance, finding: EnrichedFinding) =>
  governance.lifecycle.get(finding.id)?.status ?? "detected";
export const ownerOf = (governance: Governance, finding: EnrichedFinding) =>
  governance.lifecycle.get(finding.id)?.owner_id ?? "";

// The lower-cased texts that the search looks through, read once per finding: a keystroke then
// only compares, also over a hundred thousand findings.
const searchTexts = new WeakMap<EnrichedFinding, string[]>();
function searchTextsOf(finding: EnrichedFinding): string[] {
  let texts = searchTexts.get(finding);
  if (!texts) {
    texts = [
      finding.id,
      finding.resource_type,
      finding.details,
      finding.account_name,
      finding.account_id,
    ].map(lower);
    searchTexts.set(finding, texts);
  }
  return texts;
}

/** The findings that pass every filter, in the order given. */
export function visibleFindings(
  findings: readonly EnrichedFinding[],
  filters: FindingFilters,
  governance: Governance,
): EnrichedFinding[] {
  const search = filters.search.toLowerCase();
  const accountId = filters.accountId.toLowerCase();
  const resourceType = filters.resourceType.toLowerCase();
  const orgOfOwner = new Map(governance.owners.map((owner) => [owner.id, owner.org_unit_id]));
  // A list holds few distinct provider texts: each is matched against the filter once.
  const providerPasses = new Map<string | null | undefined, boolean>();
  const providerMatches = (provider: string | null | undefined) => {
    let passes = providerPasses.get(provider);
    if (passes === undefined) {
      passes = providerMatchesFilter(filters.provider, provider);
      providerPasses.set(provider, passes);
    }
    return passes;
  };
  const filtered =
    search ||
    filters.provider !== noFilters.provider ||
    accountId ||
    resourceType ||
    filters.deleteOnly ||
    filters.ownerId ||
    filters.orgUnitId;
  if (!filtered) return [...findings];
  return findings.filter((finding) => {
    if (search && !searchTextsOf(finding).some((text) => text.includes(search))) return false;
    if (!providerMatches(finding.provider)) return false;
    if (accountId && lower(finding.account_id) !== accountId) return false;
    if (resourceType && lower(finding.resource_type) !== resourceType) return false;
    if (filters.deleteOnly && !isAction(finding, "DELETE")) return false;
    if (!filters.ownerId && !filters.orgUnitId) return true;
    const owner = ownerOf(governance, finding);
    if (filters.ownerId && owner !== filters.ownerId) return false;
    if (filters.orgUnitId) {
      if (!orgOfOwner.has(owner) || orgOfOwner.get(owner) !== filters.orgUnitId) return false;
    }
    return true;
  });
}
