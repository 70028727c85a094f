import { useMemo, useState } from "preact/hooks";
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
 * (`pending` until then: what acts on the selection waits, and single ticks are ignored). Given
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
) {
  const [state, setState] = useState<SelectionState>({ of: list, rows: none });
  const current = state.of === list ? state : { of: list, rows: none };
  const selected = current.rows;
  const update = (next: (current: readonly EnrichedFinding[]) => readonly EnrichedFinding[]) =>
    setState((previous) => ({
      of: list,
      rows: next(previous.of === list ? previous.rows : none),
    }));

  const selection = useMemo(
    () => (current.whole ? current.whole.keys : selected.map(findingKey)),
    [current.whole, selected],
  );
  // Until select-all's keys come, the rows shown at its click (all of the filtered set) are its
  // ticked ones.
  const early = current.selecting ? current.early : undefined;
  const earlyKeys = early ? current.earlyKeys : undefined;
  const selectedSet = useMemo(() => new Set(earlyKeys ?? selection), [earlyKeys, selection]);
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
    setState((previous) =>
      previous.selecting === selecting ? { of: list, rows: none, whole, pending: true } : previous,
    );
    try {
      // Asked for after the keys came, so that a large set's rows arrive after the bar is drawn.
      const came = await filteredRows();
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

  return {
    selection,
    /** How many findings are ticked: select-all's count from the click when its figures were known. */
    count: early ? early.count : selection.length,
    selectedSet,
    selected,
    /** The selection's figures from the back end, when it is a whole filtered set. */
    figures: current.whole?.figures ?? early,
    /** Select-all's rows are still coming: nothing may act on the selection yet. */
    pending: current.pending === true || early !== undefined,
    allVisibleSelected,
    toggle,
    toggleAll,
    clear,
  };
}
