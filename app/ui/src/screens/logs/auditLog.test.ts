import { describe, expect, it } from "vitest";
import {
  auditFigures,
  auditLoadError,
  dayBounds,
  formatAuditTime,
  parseAuditDateInput,
  visibleAuditRows,
} from "./auditLog";
import type { AuditLog } from "../../bridge/commands/logs";

// The suite runs in UTC unless TZ says otherwise; the day bounds follow the process's zone.
describe("the strict day field", () => {
  it.each([
    ["2024-02-05", { year: 2024, month: 2, day: 5 }],
    ["  2024-02-29 ", { year: 2024, month: 2, day: 29 }],
    ["2023-02-29", null],
    ["2024-02-30", null],
    ["2024-04-31", null],
    ["2024-13-01", null],
    ["2024-00-10", null],
    ["2024-01-00", null],
    ["2024-2-5", null],
    ["20240205", null],
    ["2024-02-05x", null],
    ["", null],
  ])("%j gives %j", (text, day) => expect(parseAuditDateInput(text)).toEqual(day));
});

describe("day bounds and times", () => {
  it("sends the local start and the last second of the day; none without a day", () => {
    const { dateFrom, dateTo } = dayBounds({ year: 2024, month: 2, day: 5 });
    expect(dateTo! - dateFrom!).toBe(86399);
    expect(formatAuditTime(dateFrom)).toBe("2024-02-05 00:00:00");
    expect(formatAuditTime(dateTo)).toBe("2024-02-05 23:59:59");
    expect(dayBounds(null)).toEqual({ dateFrom: null, dateTo: null });
  });
  it("says when there is no activity", () => {
    expect(formatAuditTime(null)).toBe("No activity yet");
  });
});

describe("action filter and figures", () => {
  const row = (id: number, action: string): AuditLog => ({
    id,
    action,
    target: "t",
    details: "d",
    created_at: 1_700_000_000 - id,
  });
  const rows = [row(1, "SCAN"), row(2, "CONFIG"), row(3, "CLEANUP"), row(4, "SCAN")];
  it("counts the visible rows and falls back to the page's first row for the last event", () => {
    expect(visibleAuditRows(rows, "ALL")).toHaveLength(4);
    expect(auditFigures(rows, visibleAuditRows(rows, "ALL"))).toEqual({
      scans: 2,
      configs: 1,
      cleanups: 1,
      lastEvent: 1_700_000_000 - 1,
    });
    const none = visibleAuditRows(rows, "CONNECT");
    expect(none).toEqual([]);
    expect(auditFigures(rows, none).lastEvent).toBe(1_700_000_000 - 1);
    expect(auditFigures(rows, visibleAuditRows(rows, "CLEANUP")).lastEvent).toBe(1_700_000_000 - 3);
    expect(auditFigures([], []).lastEvent).toBeNull();
  });
  it.each([
    ["database is locked", "database is locked"],
    ["  ", "Failed to load audit logs."],
    [{ message: "boom" }, "boom"],
    [{ code: 3 }, "Failed to load audit logs."],
    [null, "Failed to load audit logs."],
  ])("failure %j shows %j", (failure, text) => expect(auditLoadError(failure)).toBe(text));
});
