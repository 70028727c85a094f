import { useCallback, useRef, useState } from "preact/hooks";
import {
  getEnrichedScanRows,
  type EnrichedFinding,
  type ExplanationTexts,
} from "../../bridge/commands/scan";
import { fetchExplanations, type Explained } from "./explanations";
import { prepareSearch } from "./findings";

const whenIdle = (task: () => void) =>
  typeof requestIdleCallback === "function"
    ? requestIdleCallback(task, { timeout: 2000 })
    : setTimeout(task, 500);

/**
 * The latest scan's findings, with a reload and the removal of handled or deleted ones, and the
 * explanation texts of the findings shown so far (the rows come without them).
 */
export function useFindings() {
  const [findings, setFindings] = useState<EnrichedFinding[]>([]);
  const [loading, setLoading] = useState(true);
  const [explained, setExplained] = useState<Explained>(new Map());
  // The load the texts belong to: texts asked for before a reload are dropped when they come.
  const load = useRef(0);
  const known = useRef<Explained>(explained);
  known.current = explained;

  const reload = useCallback(async () => {
    setLoading(true);
    try {
      const loaded = await getEnrichedScanRows();
      load.current += 1;
      setExplained(new Map());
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

  /** Asks for the texts of these findings that are not yet known. */
  const explain = useCallback(async (ids: readonly string[]) => {
    const asked = load.current;
    try {
      const fetched = await fetchExplanations(ids, known.current);
      if (fetched.size === 0 || asked !== load.current) return;
      setExplained((current) => {
        const next = new Map<string, ExplanationTexts>(current);
        for (const [id, texts] of fetched) next.set(id, texts);
        return next;
      });
    } catch (error) {
      console.warn("Failed to load finding explanations:", error);
    }
  }, []);

  return { findings, loading, reload, remove, explained, explain };
}
