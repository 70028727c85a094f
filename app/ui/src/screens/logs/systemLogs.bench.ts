// A 100,000-line log as the system log screen handles it on a read (the answer's JSON parsed,
// then filtered, ordered newest first and paged), beside a plain split and Array.filter over the
// same log text (run: npx vitest bench --run src/screens/logs).
import { bench, describe } from "vitest";
import { logPage, matchLogRecords } from "./systemLogs";
import type { SystemLogRecord } from "../../bridge/commands/logs";

const levels = ["info", "info", "info", "warn", "error"];
const areas = ["general", "startup", "proxy", "scan", "local_api"];
const records: SystemLogRecord[] = Array.from({ length: 100_000 }, (_, i) => {
  const message = `Scan step ${i % 47}: provider answered in ${i % 900} ms for account acc-${i % 31}`;
  const timestamp = `2026-12-17 10:${String(i % 60).padStart(2, "0")}:00.${i % 1000}`;
  return {
    line_number: i + 1,
    timestamp,
    level: levels[i % 5],
    area: areas[i % 5],
    event: `Scan step ${i % 47}`,
    message,
    raw: `[${timestamp}] ${message}`,
  };
});
const answer = JSON.stringify({ overview: {}, records });
const text = records.map((r) => r.raw).join("\n");

describe("100,000 log lines, search 'acc-7'", () => {
  bench("plain split and Array.filter over the text", () => {
    text.split("\n").filter((line) => line.toLowerCase().includes("acc-7"));
  });
  bench("screen: parse the answer, filter, order, page", () => {
    const parsed = JSON.parse(answer) as { records: SystemLogRecord[] };
    logPage(matchLogRecords(parsed.records, { level: "all", area: "all", search: "acc-7" }), 1);
  });
  bench("screen: filter, order, page (already parsed)", () => {
    logPage(matchLogRecords(records, { level: "all", area: "all", search: "acc-7" }), 1);
  });
});
