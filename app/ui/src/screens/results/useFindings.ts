import { useCallback, useState } from "preact/hooks";
import { getEnrichedScanResults } from "../../bridge/commands/scan";
import type { EnrichedFinding } from "./findings";

/** The latest scan's findings, with a reload and the removal of handled or deleted ones. */
export function useFindings() {
  const [findings, setFindings] = useState<EnrichedFinding[]>([]);
  const [loading, setLoading] = useState(true);

  const reload = useCallback(async () => {
    setLoading(true);
    try {
      setFindings((await getEnrichedScanResults()) ?? []);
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
