import { describe, expect, it } from "vitest";
import {
  buildSupportSnapshotText,
  feedbackFigures,
  recentSignals,
  signalLine,
  type SnapshotState,
} from "./support";
import type { SystemLogRecord } from "../../bridge/commands/logs";

const record = (
  n: number,
  level: string,
  extra: Partial<SystemLogRecord> = {},
): SystemLogRecord => ({
  line_number: n,
  timestamp: `t${n}`,
  level,
  area: "proxy",
  event: "e",
  message: `m${n}`,
  raw: `raw ${n}`,
  ...extra,
});

describe("recent runtime signals", () => {
  it("keeps the five warning or error lines with the highest numbers, newest first", () => {
    const records = Array.from({ length: 20 }, (_, i) =>
      record(i + 1, i % 3 === 0 ? "info" : i % 2 ? "warn" : "error"),
    );
    expect(recentSignals(records).map((r) => r.line_number)).toEqual([20, 18, 17, 15, 14]);
    expect(recentSignals([record(1, "info")])).toEqual([]);
  });
  it.each([
    [record(3, "warn"), "- t3 | WARN | proxy | m3"],
    [
      record(4, "error", { timestamp: null, area: "", message: "" }),
      "- line 4 | ERROR | general | raw 4",
    ],
  ])("%#: %j", (r, line) => expect(signalLine(r)).toBe(line));
});

describe("feedback figures", () => {
  it.each([
    [null, 0, "No local submissions"],
    ["[]", 0, "No local submissions"],
    ['[{"status":"in_progress"},{"status":"received"}]', 2, "in_progress"],
    ['[{"status":""}]', 1, "No local submissions"],
    ["{oops", 0, "No local submissions"],
  ])("%j counts %i with status %j", (raw, count, latest) =>
    expect(feedbackFigures(raw)).toEqual({ count, latest }),
  );
});

describe("snapshot text", () => {
  const base: SnapshotState = {
    generated: "17/12/2026, 10:00:00",
    snapshot: null,
    overview: null,
    updated: "Not written yet",
    auditRows: 0,
    feedbackCount: 0,
    latestFeedback: "No local submissions",
    signals: [],
  };
  it("fills missing figures with dashes, no and 0, and ends with the empty-signal line", () => {
    expect(buildSupportSnapshotText(base)).toBe(
      [
        "Veydrin Support Snapshot",
        "Generated: 17/12/2026, 10:00:00",
        "",
        "App Version: -",
        "Audit Rows: 0",
        "Feedback Records: 0",
        "Latest Feedback Status: No local submissions",
        "System Log Exists: no",
        "System Log Path: -",
        "System Log Updated: Not written yet",
        "System Log Total Lines: 0",
        "System Log Error Lines: 0",
        "API Bind Host: -",
        "API Port: -",
        "API TLS Enabled: -",
        "Proxy Mode: -",
        "Notification Trigger Mode: -",
        "",
        "Recent Runtime Signals:",
        "- No recent warning or error lines",
      ].join("\n"),
    );
  });
  it("prefers the snapshot's own records over the signals, and shows an empty port as a dash", () => {
    const text = buildSupportSnapshotText({
      ...base,
      snapshot: {
        app_version: "3.1.1",
        settings: { api_port: "", api_bind_host: "127.0.0.1", proxy_mode: "direct" },
        recent_log_records: [record(9, "info")],
      },
      overview: {
        path: "/tmp/vdn.log",
        exists: true,
        size_bytes: 1,
        total_lines: 9,
        error_lines: 2,
      },
      signals: [record(8, "error")],
    });
    expect(text).toContain("API Port: -\n");
    expect(text).toContain("API Bind Host: 127.0.0.1\n");
    expect(text).toContain("System Log Exists: yes\nSystem Log Path: /tmp/vdn.log\n");
    expect(text.endsWith("Recent Runtime Signals:\n- t9 | INFO | proxy | m9")).toBe(true);
    const fallback = buildSupportSnapshotText({ ...base, signals: [record(8, "error")] });
    expect(fallback.endsWith("- t8 | ERROR | proxy | m8")).toBe(true);
  });
});
