import { useEffect, useState } from "preact/hooks";
import { getLatestScanCheckFailures, type CheckFailureRecord } from "../bridge/commands/scan";
import { isDemoMode } from "../shell/preferences";
import { CheckFailuresSummary } from "./CheckFailuresSummary";

/**
 * The failure records of the newest stored scan, for screens that show its results. Reads them
 * again whenever `reloadKey` changes; shows nothing in demo mode, whose results are simulated.
 */
export function LatestCheckFailures({ reloadKey }: { reloadKey?: unknown }) {
  const [failures, setFailures] = useState<CheckFailureRecord[]>([]);
  const demo = isDemoMode();
  useEffect(() => {
    if (demo) return;
    let current = true;
    getLatestScanCheckFailures()
      .then((records) => current && setFailures(records ?? []))
      .catch(() => current && setFailures([]));
    return () => {
      current = false;
    };
  }, [reloadKey, demo]);
  return demo ? null : <CheckFailuresSummary failures={failures} />;
}
