import { useMemo, useState } from "preact/hooks";
import type { EnrichedFinding } from "../../bridge/commands/scan";
import { findingKey } from "./findings";

const none: readonly EnrichedFinding[] = [];

/**
 * The ticked findings, kept with their rows (the selection's figures, plan and exports read
 * them); their keys are findingKey. A row is ticked from the rows shown; "select all" ticks every
 * finding that passes the filters, as `filteredRows` answers them. A new list (`list` changes:
 * reloaded, or rows deleted or ignored) starts with nothing ticked, already in the render that
 * shows it.
 */
export function useSelection(
  list: unknown,
  shown: readonly EnrichedFinding[],
  filteredCount: number,
  filteredRows: () => Promise<readonly EnrichedFinding[]>,
) {
  const [state, setState] = useState({ of: list, rows: none });
  const selected = state.of === list ? state.rows : none;
  const update = (next: (current: readonly EnrichedFinding[]) => readonly EnrichedFinding[]) =>
    setState((previous) => ({
      of: list,
      rows: next(previous.of === list ? previous.rows : none),
    }));

  const selection = useMemo(() => selected.map(findingKey), [selected]);
  const selectedSet = useMemo(() => new Set(selection), [selection]);
  const allVisibleSelected = selection.length > 0 && selection.length === filteredCount;

  const toggle = (key: string) => {
    const row = shown.find((f) => findingKey(f) === key);
    if (!row) return;
    update((current) =>
      current.some((f) => findingKey(f) === key)
        ? current.filter((f) => findingKey(f) !== key)
        : [...current, row],
    );
  };
  const toggleAll = async () => {
    if (allVisibleSelected) return update(() => none);
    // Rows that come after a reload belong to the old list, which `selected` then leaves out.
    const rows = await filteredRows();
    setState({ of: list, rows });
  };
  const clear = () => update(() => none);

  return { selection, selectedSet, selected, allVisibleSelected, toggle, toggleAll, clear };
}
