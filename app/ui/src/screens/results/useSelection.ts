import { useMemo, useRef, useState } from "preact/hooks";
import type { EnrichedFinding } from "../../bridge/commands/scan";
import { findingKey } from "./findings";
import type { SliceFigures } from "./sliceFigures";

const none: readonly EnrichedFinding[] = [];

/** The keys of a whole filtered set and its figures, as the back end answers them. */
export interface SelectedSet {
  keys: readonly string[];
  figures: SliceFigures | undefined;
}

interface SelectionState {
  of: unknown;
  rows: readonly EnrichedFinding[];
  /** Set by select-all when its keys and figures came first; its rows follow (`pending`). */
  whole?: SelectedSet;
  pending?: boolean;
  /** That select-all's rows request, while it is on its way: what acts on the selection awaits it. */
  coming?: Promise<readonly EnrichedFinding[]>;
  /** Set by select-all from its click until its keys come, so that its box shows it at once. */
  selecting?: object;
  /** The filtered set's figures the page already held at the click: the bar shows them at once. */
  early?: SliceFigures;
  /** The keys of the rows shown at that click: all of them in the set, so ticked at once. */
  earlyKeys?: readonly string[];
}

/**
 * The ticked findings, kept with their rows (the selection's figures, plan and exports read
 * them); their keys are findingKey. A row is ticked from the rows shown; "select all" ticks every
 * finding that passes the filters, as `filteredRows` answers them. Given `filteredSelection`,
 * select-all shows the set's keys and figures as soon as they come and its rows follow
 * (`pending` until then: single ticks are ignored, and what acts on the selection takes its rows
 * through `withRows`, which awaits that same request). Given
 * also `filteredFigures` (the filtered set's figures from the page answered for the filters in
 * force), the selection counts them from the click, before its keys come. A new list (`list`
 * changes: reloaded, or rows deleted or ignored) starts with nothing ticked, already in the render
 * that shows it.
 */
export function useSelection(
  list: unknown,
  shown: readonly EnrichedFinding[],
  filteredCount: number,
  filteredRows: () => Promise<readonly EnrichedFinding[]>,
  filteredSelection?: (known?: SliceFigures) => Promise<SelectedSet>,
  filteredFigures?: SliceFigures,
  /** Where the rows shown start in the filtered set's order, when they are one of its pages. */
  shownFirst?: number,
) {
  const [state, setState] = useState<SelectionState>({ of: list, rows: none });
  const current: SelectionState = state.of === list ? state : { of: list, rows: none };
  const selected = current.rows;
  // The selection of the latest render, and a count of the user's changes to it made since
  // (a clear or a tick takes effect at once, before the next render): an action that awaited
  // select-all's rows acts only if neither moved meanwhile.
  const latest = useRef(current);
  latest.current = current;
  const changes = useRef(0);
  const [waiting, setWaiting] = useState<string | undefined>(undefined);
  const update = (next: (current: readonly EnrichedFinding[]) => readonly EnrichedFinding[]) => {
    changes.current += 1;
    setState((previous) => ({
      of: list,
      rows: next(previous.of === list ? previous.rows : none),
    }));
  };

  const selection = useMemo(
    () => (current.whole ? current.whole.keys : selected.map(findingKey)),
    [current.whole, selected],
  );
  // Until select-all's keys come, the rows shown at its click (all of the filtered set) are its
  // ticked ones.
  const early = current.selecting ? current.early : undefined;
  const earlyKeys = early ? current.earlyKeys : undefined;
  // A whole set's ticked rows are those of the rows shown in its keys: found where the page
  // shown sits in the keys' order, else by one pass over the keys; a Set of a large set's keys
  // would take longer than they took to come.
  const whole = current.whole;
  const selectedSet = useMemo(() => {
    if (earlyKeys) return new Set(earlyKeys);
    if (!whole) return new Set(selection);
    const shownKeys = new Set(shown.map(findingKey));
    const at = shownFirst ?? -1;
    if (at >= 0 && shown.every((row, i) => whole.keys[at + i] === findingKey(row)))
      return shownKeys;
    const ticked = new Set<string>();
    for (const key of whole.keys) if (shownKeys.has(key)) ticked.add(key);
    return ticked;
  }, [earlyKeys, selection, whole, shown, shownFirst]);
  const allVisibleSelected =
    current.selecting !== undefined || (selection.length > 0 && selection.length === filteredCount);

  const toggle = (key: string) => {
    if (current.pending || current.selecting) return;
    const row = shown.find((f) => findingKey(f) === key);
    if (!row) return;
    update((rows) =>
      rows.some((f) => findingKey(f) === key)
        ? rows.filter((f) => findingKey(f) !== key)
        : [...rows, row],
    );
  };
  const toggleAll = async () => {
    if (allVisibleSelected) return update(() => none);
    if (!filteredSelection) {
      // Rows that come after a reload belong to the old list, which `selected` then leaves out.
      const rows = await filteredRows();
      setState({ of: list, rows });
      return;
    }
    changes.current += 1;
    const made = changes.current;
    const selecting = {};
    const earlyKeys = filteredFigures && shown.map(findingKey);
    setState({ of: list, rows: none, selecting, early: filteredFigures, earlyKeys });
    let whole: SelectedSet;
    try {
      whole = await filteredSelection(filteredFigures);
    } catch (error) {
      setState((previous) =>
        previous.selecting === selecting ? { of: list, rows: none } : previous,
      );
      throw error;
    }
    // Unless the selection was cleared or replaced meanwhile.
    if (changes.current !== made) return;
    // Asked for after the keys came, so that a large set's rows arrive after the bar is drawn.
    const coming = filteredRows();
    setState((previous) =>
      previous.selecting === selecting
        ? { of: list, rows: none, whole, pending: true, coming }
        : previous,
    );
    try {
      const came = await coming;
      // Kept only while this select-all is still the selection.
      setState((previous) =>
        previous.whole === whole ? { of: list, rows: came, whole } : previous,
      );
    } catch (error) {
      setState((previous) => (previous.whole === whole ? { of: list, rows: none } : previous));
      throw error;
    }
  };
  const clear = () => update(() => none);

  /**
   * Runs `act` on the selected rows: at once when they are here, or (`waiting` names it
   * meanwhile) once select-all's rows come, from the request select-all made. A selection
   * cleared, changed or replaced while it waits is not acted on. Before select-all's keys come
   * there is nothing to act on.
   */
  const withRows = async (name: string, act: (rows: readonly EnrichedFinding[]) => unknown) => {
    const at = latest.current;
    if (at.selecting || waiting) return;
    if (!at.coming) return act(at.rows);
    const made = changes.current;
    setWaiting(name);
    let rows: readonly EnrichedFinding[];
    try {
      rows = await at.coming;
    } catch {
      return; // select-all reports its own failure and leaves nothing selected
    } finally {
      setWaiting(undefined);
    }
    if (changes.current !== made || latest.current.whole !== at.whole) return;
    return act(rows);
  };

  return {
    selection,
    /** How many findings are ticked: select-all's count from the click when its figures were known. */
    count: early ? early.count : selection.length,
    /** The ticked keys among the rows shown (a whole set holds its own in `selection`). */
    selectedSet,
    selected,
    /** The selection's figures from the back end, when it is a whole filtered set. */
    figures: current.whole?.figures ?? early,
    /** Select-all's rows are still coming: single ticks are ignored meanwhile. */
    pending: current.pending === true || early !== undefined,
    /** Select-all's keys are still coming: nothing can act on the selection yet. */
    keysComing: current.selecting !== undefined,
    withRows,
    /** The action awaiting select-all's rows (`withRows`), if any. */
    waiting,
    allVisibleSelected,
    toggle,
    toggleAll,
    clear,
  };
}
