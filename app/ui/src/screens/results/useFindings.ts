import { useCallback, useState } from "preact/hooks";
import { getEnrichedScanResults } from "../../bridge/commands/scan";
import { prepareSearch, type EnrichedFinding } from "./findings";

const whenIdle = (task: () => void) =>
  typeof requestIdleCallback === "function"
    ? requestIdleCallback(task, { timeout: 2000 })
    : setTimeout(task, 500);

/** The latest scan's findings, with a reload and the removal of handled or deleted ones. */
export function useFindings() {
  const [findings, setFindings] = useState<EnrichedFinding[]>([]);
  const [loading, setLoading] = useState(true);

  const reload = useCallback(async () => {
    setLoading(true);
    try {
      const loaded = (await getEnrichedScanResults()) ?? [];
      setFindings(loaded);
      // Once the rows show, while the user reads them, the search texts are prepared.
      whenIdle(() => prepareSearch(loaded));
    } catch (error) {
      console.warn("Failed to load scan results:", error);
    } finally {
      setLoading(false);
    }
  }, []);

  const remove = useCallback((ids: ReadonlySet<string>) => {
    setFindings((current) => current.filter((f) => !ids.has(f.id)));
  }, []);

  return { findings, loading, reload, remove };
}
