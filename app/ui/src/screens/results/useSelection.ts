import { useMemo, useState } from "preact/hooks";
import type { EnrichedFinding } from "../../bridge/commands/scan";
import { findingKey } from "./findings";

const none: readonly string[] = [];

/**
 * The ticked findings, by their row key (findingKey); "select all" ticks every finding that passes the filters. A new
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
    () => (selectedSet.size === 0 ? [] : findings.filter((f) => selectedSet.has(findingKey(f)))),
    [findings, selectedSet],
  );
  const allVisibleSelected = selection.length > 0 && selection.length === visible.length;

  const toggle = (key: string) => {
    if (!findings.some((f) => findingKey(f) === key)) return;
    update((current) =>
      current.includes(key) ? current.filter((v) => v !== key) : [...current, key],
    );
  };
  const toggleAll = () => update(() => (allVisibleSelected ? none : visible.map(findingKey)));
  const clear = () => update(() => none);

  return { selection, selectedSet, selected, allVisibleSelected, toggle, toggleAll, clear };
}
