import { CheckFailuresSummary } from "./CheckFailuresSummary";
import { useLatestCheckFailures } from "./useCheckFailures";

/**
 * The failure records of the newest stored scan, for screens that show its results. Reads them
 * again whenever `reloadKey` changes; shows nothing in demo mode, whose results are simulated.
 */
export function LatestCheckFailures({ reloadKey }: { reloadKey?: unknown }) {
  const failures = useLatestCheckFailures(reloadKey);
  return failures ? <CheckFailuresSummary failures={failures} /> : null;
}
