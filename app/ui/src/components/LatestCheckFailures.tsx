import { CheckFailuresSummary } from "./CheckFailuresSummary";
import { UnreadScanPanel } from "./UnreadScan";
import { useLatestCheckFailures, useUnreadScan } from "./useCheckFailures";

/**
 * The failure records of the newest stored scan, for screens that show its results, and above
 * them a newer scan that could read none of its accounts. Reads them again whenever `reloadKey`
 * changes; shows nothing in demo mode, whose results are simulated.
 */
export function LatestCheckFailures({ reloadKey }: { reloadKey?: unknown }) {
  const failures = useLatestCheckFailures(reloadKey);
  const unread = useUnreadScan(reloadKey);
  return (
    <>
      {unread && (
        <UnreadScanPanel scan={unread} title="The latest scan could not read any account" when />
      )}
      {failures && <CheckFailuresSummary failures={failures} />}
    </>
  );
}
