import { useMemo, useState } from "preact/hooks";
import type { EnrichedFinding } from "../../bridge/commands/scan";

const none: readonly string[] = [];

/**
 * The ticked findings, by id; "select all" ticks every finding that passes the filters. A new
 * list of findings (reloaded, or rows deleted or ignored) starts with nothing ticked, already in
 * the render that shows it.
 */
export function useSelection(
  findings: readonly EnrichedFinding[],
  visible: readonly EnrichedFinding[],
) {
  const [state, setState] = useState({ of: findings, ids: none });
  const selection = state.of === findings ? state.ids : none;
  const update = (next: (current: readonly string[]) => readonly string[]) =>
    setState((previous) => ({
      of: findings,
      ids: next(previous.of === findings ? previous.ids : none),
    }));

  const selectedSet = useMemo(() => new Set(selection), [selection]);
  const selected = useMemo(
    () => (selectedSet.size === 0 ? [] : findings.filter((f) => selectedSet.has(f.id))),
    [findings, selectedSet],
  );
  const allVisibleSelected = selection.length > 0 && selection.length === visible.length;

  const toggle = (id: string) => {
    if (!findings.some((f) => f.id === id)) return;
    update((current) =>
      current.includes(id) ? current.filter((v) => v !== id) : [...current, id],
    );
  };
  const toggleAll = () => update(() => (allVisibleSelected ? none : visible.map((f) => f.id)));
  const clear = () => update(() => none);

  return { selection, selectedSet, selected, allVisibleSelected, toggle, toggleAll, clear };
}
