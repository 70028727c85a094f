import { useEffect, useRef } from "preact/hooks";
import type { EnrichedFinding } from "../../bridge/commands/scan";
import { findingKey } from "./findings";

/**
 * Where the focus goes once "Mark as Handled" has taken rows off the list: to the row that now
 * stands where the first of them stood, or, when none does, to the list's heading (the screen's
 * own heading once the list is empty); not to the page body, which is where it falls when the
 * dialog's opener (the selection bar) goes with the selection. `settled` is true once the page
 * shown answers the list as it now is.
 */
export function useFocusAfterIgnore(
  rows: readonly EnrichedFinding[],
  settled: boolean,
  heading: { current: HTMLElement | null },
) {
  const due = useRef<number | null>(null);

  useEffect(() => {
    const index = due.current;
    if (index === null || !settled) return;
    due.current = null;
    const next = rows[index];
    const target = next
      ? document.querySelector<HTMLElement>(
          `[data-finding-id="${CSS.escape(next.id)}"] input[type=checkbox]`,
        )
      : null;
    const fallback = heading.current ?? document.querySelector<HTMLElement>("[data-screen] h1");
    if (!target && fallback && !fallback.hasAttribute("tabindex")) fallback.tabIndex = -1;
    (target ?? fallback)?.focus();
  }, [rows, settled]);

  /** Notes, before the rows go, where the first of the selected ones stands on the page. */
  return (selected: ReadonlySet<string>) => {
    due.current = Math.max(
      0,
      rows.findIndex((row) => selected.has(findingKey(row))),
    );
  };
}
