import { useCallback, useEffect, useMemo, useState } from "preact/hooks";
import { getScanHistory, type ScanHistoryItem } from "../../bridge/commands/scan";
import { parseRun } from "./history";

/** The stored scan runs, newest first, each read once into its findings and accounts. */
export function useScanHistory() {
  const [runs, setRuns] = useState<ScanHistoryItem[]>([]);
  const [loading, setLoading] = useState(true);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      setRuns((await getScanHistory()) ?? []);
    } catch (error) {
      console.warn("Failed to load scan history:", error);
    } finally {
      setLoading(false);
    }
  }, []);
  useEffect(() => {
    load();
  }, [load]);

  const parsed = useMemo(() => runs.map(parseRun), [runs]);
  const forget = (id: number) => setRuns((list) => list.filter((run) => run.id !== id));
  const historicalSavings = runs.reduce((sum, run) => sum + (Number(run.total_waste) || 0), 0);

  return { runs, parsed, loading, load, forget, historicalSavings };
}
