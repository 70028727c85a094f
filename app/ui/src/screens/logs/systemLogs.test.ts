import { describe, expect, it } from "vitest";
import { CSV_BOM } from "../../shared/csv";
import {
  areaChoices,
  formatLogFileSize,
  levelCounts,
  logPage,
  logRowsCsv,
  logRowsText,
  matchLogRecords,
  rowsForOutput,
  toggleAllOnPage,
} from "./systemLogs";
import type { SystemLogRecord } from "../../bridge/commands/logs";

const record = (n: number, extra: Partial<SystemLogRecord> = {}): SystemLogRecord => ({
  line_number: n,
  timestamp: `2026-01-01 00:00:${String(n % 60).padStart(2, "0")}`,
  level: n % 10 === 0 ? "error" : n % 5 === 0 ? "warn" : "info",
  area: n % 3 === 0 ? "proxy" : "general",
  event: `event ${n}`,
  message: `message ${n}`,
  raw: `[ts] line ${n}`,
  ...extra,
});
const log = Array.from({ length: 250 }, (_, i) => record(i + 1));
const all = { level: "all", area: "all", search: "" };

describe("filters, order and pages", () => {
  it("shows 250 lines as three pages, newest first, 50 on the last", () => {
    const matched = matchLogRecords(log, all);
    expect(matched[0].line_number).toBe(250);
    const last = logPage(matched, 3);
    expect(last).toMatchObject({ pageCount: 3, current: 3 });
    expect(last.rows).toHaveLength(50);
    expect(last.rows.at(-1)!.line_number).toBe(1);
    expect(logPage(matched, 9).current).toBe(3);
    expect(logPage([], 1)).toEqual({ pageCount: 1, current: 1, rows: [] });
  });

  it("counts levels over all matched rows; a level filter zeroes the others", () => {
    expect(levelCounts(matchLogRecords(log, all))).toEqual({ errors: 25, warnings: 25, info: 200 });
    expect(levelCounts(matchLogRecords(log, { ...all, level: "error" }))).toEqual({
      errors: 25,
      warnings: 0,
      info: 0,
    });
  });

  it("searches the joined fields, trimmed and in any case; areas leave out general", () => {
    const records = [
      record(1, { timestamp: null, message: "Proxy CONNECT failed", area: "proxy" }),
      record(2, { raw: "blank" }),
    ];
    expect(
      matchLogRecords(records, { ...all, search: "  connect " }).map((r) => r.line_number),
    ).toEqual([1]);
    expect(matchLogRecords(records, { ...all, area: "proxy" })).toHaveLength(1);
    expect(areaChoices([...records, record(3, { area: "api" }), record(4, { area: "" })])).toEqual([
      "all",
      "api",
      "proxy",
    ]);
  });
});

describe("selection and output", () => {
  const page = logPage(matchLogRecords(log, all), 1).rows;
  it("selects the page, clears a wholly selected or empty page", () => {
    expect(toggleAllOnPage(new Set([250]), page).size).toBe(100);
    expect(toggleAllOnPage(new Set(page.map((r) => r.line_number)), page).size).toBe(0);
    expect(toggleAllOnPage(new Set([1]), []).size).toBe(0);
  });
  it("uses the selected page rows, or the page", () => {
    expect(rowsForOutput(new Set([249, 7]), page).map((r) => r.line_number)).toEqual([249]);
    expect(rowsForOutput(new Set([7]), page)).toHaveLength(100);
  });
  it("writes raw lines and a guarded CSV with quotes doubled", () => {
    const rows = [
      record(12, { event: 'say "hi"', message: "a,b", timestamp: null }),
      record(13, { message: "=HYPERLINK()" }),
    ];
    expect(logRowsText(rows)).toBe("[ts] line 12\n[ts] line 13");
    expect(logRowsCsv(rows)).toBe(
      `${CSV_BOM}line_number,timestamp,level,area,event,message\n` +
        `12,,info,proxy,"say ""hi""","a,b"\n` +
        `13,2026-01-01 00:00:13,info,general,event 13,'=HYPERLINK()`,
    );
  });
});

describe("file size", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1048575, "1024.0 KB"],
    [1048576, "1.0 MB"],
    [5 * 1048576 + 104858, "5.1 MB"],
  ])("%i bytes read %j", (bytes, text) => expect(formatLogFileSize(bytes)).toBe(text));
});
