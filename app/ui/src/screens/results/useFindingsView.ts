import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import {
  exportFindingsCsv,
  findingsOfTable,
  getFindingsViewKeys,
  getFindingsViewPage,
  getFindingsViewRows,
  openFindingsView,
  removeFromFindingsView,
  type EnrichedFinding,
  type ExplanationTexts,
  type FindingsViewPage,
  type ViewFilters,
} from "../../bridge/commands/scan";
import { errorText } from "../../bridge/ipc";
import { cloudProviderOptions } from "../../shared/cloudProviders";
import { fetchExplanations, type Explained } from "./explanations";
import type { ScopeSource } from "./exportInWorker";
import { noFilters, type FindingFilters, type Governance } from "./findings";
import { PAGE_SIZE } from "./usePage";
import type { SliceFigures } from "./sliceFigures";
import type { SelectedSet } from "./useSelection";

/** The filters as the back end reads them: a provider filter comes with its row's names. */
export function viewFiltersOf(filters: FindingFilters): ViewFilters {
  const row = cloudProviderOptions.find((option) => option.value === filters.provider);
  return { ...filters, providerNames: row ? [row.value, row.label] : [] };
}

const everything = viewFiltersOf(noFilters);

/**
 * The latest scan's findings as the back end pages them: the page shown, the first five, the
 * figures of the list and of the filtered set. Filters, the page and owner changes each ask for
 * a new page; an answer that a later question overtook is dropped. `generation` changes with
 * each reload or removal, so that a selection of the old list starts over. The explanation texts
 * of the findings shown so far come apart (the rows come without them).
 */
export function useFindingsView(filters: FindingFilters, governance: Governance) {
  const [answer, setAnswer] = useState<FindingsViewPage | null>(null);
  // What the answer shown was asked for: while it differs from what is wanted, the rows are busy.
  const [answered, setAnswered] = useState<unknown[]>([]);
  const [wanted, setWanted] = useState({ of: filters, index: 0 });
  const [generation, setGeneration] = useState(0);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState("");
  const asked = useRef(0);
  const [explained, setExplained] = useState<Explained>(new Map());
  // The load the texts belong to: texts asked for before a reload are dropped when they come.
  const load = useRef(0);
  const known = useRef<Explained>(explained);
  known.current = explained;
  const viewFilters = useMemo(() => viewFiltersOf(filters), [filters]);
  const index = wanted.of === filters ? wanted.index : 0;
  const view = answer?.view;

  const reload = useCallback(async () => {
    const ask = ++asked.current;
    setLoading(true);
    setLoadError("");
    try {
      const opened = await openFindingsView(viewFilters, 0, PAGE_SIZE);
      if (ask !== asked.current) return;
      load.current += 1;
      setExplained(new Map());
      setAnswer(opened);
      setAnswered([]);
      setGeneration((current) => current + 1);
    } catch (error) {
      console.warn("Failed to load scan results:", error);
      setLoadError(errorText(error));
    } finally {
      setLoading(false);
    }
  }, [viewFilters]);

  // Each change of filters, page, owners or list asks for the page to show.
  const question = [view, viewFilters, index, governance, generation, loading];
  const busy = loading || question.some((part, at) => part !== answered[at]);
  useEffect(() => {
    // A reload's answer is the page of the new view; until it comes, the old view is closed.
    if (view === undefined || loading) return;
    const ask = ++asked.current;
    getFindingsViewPage(view, viewFilters, index, PAGE_SIZE)
      .then((page) => {
        if (ask !== asked.current) return;
        setAnswer(page);
        setAnswered(question);
      })
      .catch((error) => {
        if (ask !== asked.current) return;
        console.warn("Failed to load scan results:", error);
        setLoadError(errorText(error));
      });
  }, question);

  const rows = useMemo(() => findingsOfTable(answer?.rows ?? null), [answer]);
  const top = useMemo(() => findingsOfTable(answer?.top ?? null), [answer]);

  /** The row keys of the whole list. */
  const allKeys = useCallback(
    () => (view === undefined ? Promise.resolve([]) : getFindingsViewKeys(view, everything)),
    [view],
  );
  /** The rows of the filtered set, or of the whole list. */
  const filteredRows = useCallback(
    (whole = false): Promise<EnrichedFinding[]> =>
      view === undefined
        ? Promise.resolve([])
        : getFindingsViewRows(view, whole ? everything : viewFilters),
    [view, viewFilters],
  );

  /**
   * The row keys and the figures of the filtered set, for select-all: both far quicker than its
   * rows at a large account's scale. Figures `known` from the page shown serve when the keys
   * agree with their count; otherwise the figures are asked for beside the keys.
   */
  const filteredSelection = useCallback(
    async (known?: SliceFigures): Promise<SelectedSet> => {
      if (view === undefined) return { keys: [], figures: undefined };
      const keys = getFindingsViewKeys(view, viewFilters);
      const came = known ? await keys : undefined;
      if (known && came?.length === known.count) return { keys: came, figures: known };
      const [all, page] = await Promise.all([keys, getFindingsViewPage(view, viewFilters, 0, 1)]);
      return { keys: all, figures: page.filtered };
    },
    [view, viewFilters],
  );

  /** The whole list or the filtered set as an export reads it, in parts from the back end. */
  const scopeOf = useCallback(
    (whole: boolean): ScopeSource => {
      if (view === undefined)
        throw new Error("The findings view has closed; reload the scan results");
      return { view, filters: whole ? everything : viewFilters };
    },
    [view, viewFilters],
  );

  /** The CSV report of the whole list, written by the back end; answers the saved path. */
  const exportCsv = useCallback(
    (filename: string, generatedAt: string) =>
      view === undefined
        ? Promise.reject(new Error("The findings view has closed; reload the scan results"))
        : exportFindingsCsv(view, filename, generatedAt),
    [view],
  );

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
  /** Takes these rows (by findingKey) off the list. */
  const remove = useCallback(
    async (keys: ReadonlySet<string>) => {
      if (view === undefined || keys.size === 0) return;
      await removeFromFindingsView(view, [...keys]);
      setGeneration((current) => current + 1);
    },
    [view],
  );

  return {
    loading,
    busy,
    loadError,
    reload,
    generation,
    total: answer?.total ?? 0,
    allFigures: answer?.figures,
    filteredFigures: answer?.filtered,
    /** The filtered set's figures when the page shown answers the filters in force. */
    currentFigures: busy ? undefined : answer?.filtered,
    top,
    page: {
      index: answer?.page ?? 0,
      pages: answer?.pages ?? 1,
      first: answer?.first ?? 0,
      rows,
      show: (next: number) => setWanted({ of: filters, index: Math.max(0, next) }),
    },
    filteredCount: answer?.filtered.count ?? 0,
    allKeys,
    filteredRows,
    filteredSelection,
    scopeOf,
    exportCsv,
    remove,
    explained,
    explain,
  };
}
