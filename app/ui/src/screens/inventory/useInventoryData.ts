import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { getResourceMetrics } from "../../bridge/commands/monitor";
import { getEnrichedScanRows } from "../../bridge/commands/scan";
import { errorText } from "../../bridge/ipc";
import { isDemoMode } from "../../shell/preferences";
import type { InventoryFinding, InventoryMetric } from "./inventory";

/**
 * The monitor inventory and the latest findings (their rows: the inventory shows none of the
 * explanation texts, which make up most of a full record), loaded together when the screen opens and on
 * each refresh; `onLoaded` runs in the same update as the new rows (the screen clears its
 * selections there).
 */
export function useInventoryData(onLoaded: () => void) {
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState("");
  const [metrics, setMetrics] = useState<InventoryMetric[]>([]);
  const [findings, setFindings] = useState<InventoryFinding[]>([]);
  const loaded = useRef(onLoaded);
  loaded.current = onLoaded;

  const load = useCallback(async () => {
    setLoading(true);
    setLoadError("");
    try {
      const [rows, results] = await Promise.all([
        getResourceMetrics<InventoryMetric>(isDemoMode()),
        getEnrichedScanRows(),
      ]);
      setMetrics(rows ?? []);
      setFindings(results ?? []);
      loaded.current();
    } catch (error) {
      setLoadError(errorText(error));
    } finally {
      setLoading(false);
    }
  }, []);
  useEffect(() => {
    load();
  }, [load]);

  return { loading, loadError, metrics, findings, load };
}
