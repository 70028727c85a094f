// How the window sums up the records a scan keeps of checks that could not judge everything.
import type { CheckFailureRecord } from "../bridge/commands/scan";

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
