// The system log screen's work over the parsed records the back end sends: filters, newest-first
// order, pages of 100, the level counts, the selection rule and the copy and export texts.
import { csvLines } from "../../shared/csv";
import type { SystemLogRecord } from "../../bridge/commands/logs";

export const LOG_PAGE_SIZE = 100;
export type LevelFilter = "all" | "error" | "warn" | "info" | "debug";

export interface LogFilters {
  level: string;
  area: string;
  search: string;
}

/** "all", then the distinct areas other than "general", ascending. */
export function areaChoices(records: readonly SystemLogRecord[]): string[] {
  const areas = new Set<string>();
  for (const record of records)
    if (record.area && record.area !== "general") areas.add(record.area);
  return ["all", ...[...areas].sort()];
}

/** The records that pass the level, area and search filters, newest line first. */
export function matchLogRecords(
  records: readonly SystemLogRecord[],
  filters: LogFilters,
): SystemLogRecord[] {
  const needle = filters.search.trim().toLowerCase();
  const matched = records.filter((record) => {
    if (filters.level !== "all" && record.level !== filters.level) return false;
    if (filters.area !== "all" && record.area !== filters.area) return false;
    if (!needle) return true;
    const text = [
      record.timestamp ?? "",
      record.level,
      record.area,
      record.event,
      record.message,
      record.raw,
    ]
      .join(" ")
      .toLowerCase();
    return text.includes(needle);
  });
  return matched.sort((a, b) => b.line_number - a.line_number);
}

export function logPage(matched: readonly SystemLogRecord[], page: number) {
  const pageCount = Math.max(1, Math.ceil(matched.length / LOG_PAGE_SIZE));
  const current = Math.min(Math.max(1, page), pageCount);
  const rows = matched.slice((current - 1) * LOG_PAGE_SIZE, current * LOG_PAGE_SIZE);
  return { pageCount, current, rows };
}

export function levelCounts(matched: readonly SystemLogRecord[]) {
  const count = (level: string) => matched.filter((record) => record.level === level).length;
  return { errors: count("error"), warnings: count("warn"), info: count("info") };
}

/**
 * The head box: clears the selection when the page is empty or wholly selected, otherwise
 * selects exactly the page.
 */
export function toggleAllOnPage(
  selection: ReadonlySet<number>,
  pageRows: readonly SystemLogRecord[],
): Set<number> {
  const all = pageRows.length > 0 && pageRows.every((row) => selection.has(row.line_number));
  if (pageRows.length === 0 || all) return new Set();
  return new Set(pageRows.map((row) => row.line_number));
}

/** Copy and export take the selected rows of the page, or the whole page. */
export function rowsForOutput(
  selection: ReadonlySet<number>,
  pageRows: readonly SystemLogRecord[],
) {
  const selected = pageRows.filter((row) => selection.has(row.line_number));
  return selected.length ? selected : [...pageRows];
}

export const logRowsText = (rows: readonly SystemLogRecord[]) => rows.map((r) => r.raw).join("\n");

export const logRowsCsv = (rows: readonly SystemLogRecord[]) =>
  csvLines([
    ["line_number", "timestamp", "level", "area", "event", "message"],
    ...rows.map((r) => [r.line_number, r.timestamp ?? "", r.level, r.area, r.event, r.message]),
  ]);

export function formatLogFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

/** The log's last write in the web view's locale; "Not written yet" when unknown. */
export const logUpdatedText = (seconds: number | null | undefined) =>
  seconds ? new Date(seconds * 1000).toLocaleString() : "Not written yet";
