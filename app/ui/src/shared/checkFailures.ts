// The record a scan keeps of a check that could not judge everything, or could not run at all.

export interface CheckFailureRecord {
  provider: string;
  account: string;
  check: string;
  text: string;
  /** Resources concerned; null when the check could not tell how many. */
  count: number | null;
}

/**
 * The summary line of a scan's failure records: the resources they name when every record knows
 * its count, else a line that says only that some could not be checked. Null when there are none.
 */
export function checkFailuresSummary(failures: readonly CheckFailureRecord[]): string | null {
  if (failures.length === 0) return null;
  let total = 0;
  for (const failure of failures) {
    if (typeof failure.count !== "number" || failure.count <= 0) {
      return "Some resources could not be checked";
    }
    total += failure.count;
  }
  return total === 1
    ? "1 resource could not be checked"
    : `${total} resources could not be checked`;
}
