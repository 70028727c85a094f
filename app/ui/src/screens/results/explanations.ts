// A finding's four explanation texts make up most of its record. The rows arrive without them;
// they are asked for by id for the findings the screen shows them for, and for an export's scope
// when it is exported.
import {
  getFindingExplanations,
  type EnrichedFinding,
  type ExplanationTexts,
} from "../../bridge/commands/scan";

export type Explained = ReadonlyMap<string, ExplanationTexts>;

/** The finding with its explanation texts when they are known, else the finding as it is. */
export function explainedFinding(finding: EnrichedFinding, explained: Explained): EnrichedFinding {
  const texts = explained.get(finding.id);
  if (!texts) return finding;
  const { id: _, ...rest } = texts;
  return { ...finding, ...rest };
}

/** The texts of the findings among `ids` that `known` lacks (none asked for when it lacks none). */
export async function fetchExplanations(
  ids: Iterable<string>,
  known: Explained,
): Promise<Map<string, ExplanationTexts>> {
  const missing = [...new Set(ids)].filter((id) => !known.has(id));
  const fetched = new Map<string, ExplanationTexts>();
  if (missing.length === 0) return fetched;
  for (const texts of (await getFindingExplanations(missing)) ?? []) fetched.set(texts.id, texts);
  return fetched;
}

/** The scope of an export with every finding's explanation texts, in the scope's order. */
export async function withExplanations(
  scope: readonly EnrichedFinding[],
  known: Explained,
): Promise<EnrichedFinding[]> {
  const fetched = await fetchExplanations(
    scope.map((finding) => finding.id),
    known,
  );
  for (const [id, texts] of known) fetched.set(id, texts);
  return scope.map((finding) => explainedFinding(finding, fetched));
}
