import { useEffect, useLayoutEffect, useMemo, useState } from "preact/hooks";
import type { SystemLogRecord } from "../../bridge/commands/logs";
import {
  areaChoices,
  levelCounts,
  logPage,
  matchLogRecords,
  rowsForOutput,
  toggleAllOnPage,
  type LevelFilter,
} from "./systemLogs";

/**
 * What the user sees of the log: the search, level and area filters, the page, and the lines
 * ticked for copy and export.
 */
export function useLogView(response: { records: SystemLogRecord[] } | null) {
  const [search, setSearch] = useState("");
  const [level, setLevel] = useState<LevelFilter>("all");
  const [area, setArea] = useState("all");
  const [page, setPage] = useState(1);
  const [selection, setSelection] = useState<Set<number>>(new Set());

  // A new filter or a new answer starts again from page 1 with nothing selected, before the next
  // paint: a row ticked as soon as the rows show is not then cleared.
  useLayoutEffect(() => {
    setPage(1);
    setSelection(new Set());
  }, [search, level, area, response]);

  const records = response?.records ?? [];
  const areas = useMemo(() => areaChoices(records), [records]);
  const matched = useMemo(
    () => matchLogRecords(records, { level, area, search }),
    [records, level, area, search],
  );
  const { pageCount, current, rows } = logPage(matched, page);
  useEffect(() => {
    if (page > pageCount) setPage(pageCount);
  }, [page, pageCount]);
  const selectedRows = rows.filter((row) => selection.has(row.line_number));

  const toggle = (line: number) =>
    setSelection((previous) => {
      const next = new Set(previous);
      if (next.has(line)) next.delete(line);
      else next.add(line);
      return next;
    });

  return {
    search,
    setSearch,
    level,
    setLevel,
    area,
    setArea,
    areas,
    matched,
    counts: levelCounts(matched),
    pageCount,
    current,
    rows,
    goTo: setPage,
    selection,
    selectedRows,
    allSelected: rows.length > 0 && selectedRows.length === rows.length,
    toggle,
    toggleAll: () => setSelection(toggleAllOnPage(selection, rows)),
    /** The ticked lines of the page, else the whole page. */
    output: () => rowsForOutput(selection, rows),
  };
}

export type LogView = ReturnType<typeof useLogView>;
