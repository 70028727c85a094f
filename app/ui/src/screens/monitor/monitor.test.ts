import { describe, expect, it } from "vitest";
import {
  cpuBuckets,
  formatAgo,
  freshness,
  providerFootprint,
  signalCounts,
  sourceBadge,
  statusDot,
  visibleMetrics,
} from "./monitor";
import type { MonitorMetric } from "../../bridge/commands/monitor";

const row = (id: string, extra: Partial<MonitorMetric> = {}): MonitorMetric => ({
  id,
  provider: "AWS",
  region: "us-east-1",
  resource_type: "EC2 Instance",
  status: "running",
  source: "aws_cloudwatch",
  updated_at: 1000,
  ...extra,
});

describe("visible rows", () => {
  const rows = [
    row("i-1", { name: "web" }),
    row("vm-1", { provider: "Azure", account_id: "sub-9" }),
    row("profile:acc", { resource_type: "Connected Account", provider: "AWS", name: null }),
  ];
  it("filters by provider key and by id, name, account and type", () => {
    const ids = (provider: string, search: string) =>
      visibleMetrics(rows, provider, search).map((r) => r.id);
    expect(ids("All", "")).toEqual(["i-1", "vm-1", "profile:acc"]);
    expect(ids("azure", "")).toEqual(["vm-1"]);
    expect(ids("All", "SUB-9")).toEqual(["vm-1"]);
    expect(ids("All", "connected account")).toEqual(["profile:acc"]);
    expect(ids("aws", "WEB")).toEqual(["i-1"]);
  });
});

describe("freshness", () => {
  it.each([
    [[], 5000, { lastUpdate: 0, age: null, stale: false }],
    [
      [row("a", { updated_at: 1000 }), row("b", { updated_at: 3000 })],
      4800,
      { lastUpdate: 3000, age: 1800, stale: false },
    ],
    [[row("a", { updated_at: 3000 })], 4801, { lastUpdate: 3000, age: 1801, stale: true }],
    [[row("a", { updated_at: 9000 })], 4000, { lastUpdate: 9000, age: 0, stale: false }],
  ])("%#", (rows, now, expected) => {
    expect(freshness(rows as MonitorMetric[], now)).toEqual(expected);
  });
});

describe("signals and charts", () => {
  const rows = [
    row("a", { cpu_utilization: 2 }),
    row("b", { cpu_utilization: 1.99 }),
    row("c", { cpu_utilization: 80 }),
    row("d", { cpu_utilization: 80.1, status: "stopped" }),
    row("e", { cpu_utilization: null, status: "configured" }),
    row("f", { resource_type: "Connected Account", status: "auth_error", provider: "" }),
  ];
  it("counts active, idle, high-load and account rows; rows without CPU stay out of the CPU figures", () => {
    expect(signalCounts(rows)).toEqual({
      visible: 6,
      cpuRows: 4,
      active: 4,
      idle: 1,
      highLoad: 1,
      accounts: 1,
    });
    expect(cpuBuckets(rows)).toEqual([1, 1, 1, 1]);
  });
  it("ranks the provider footprint, Unknown for a missing provider, eight at most", () => {
    expect(providerFootprint(rows)).toEqual([
      ["AWS", 5],
      ["Unknown", 1],
    ]);
    const many = Array.from({ length: 10 }, (_, i) => row(`x${i}`, { provider: `P${i}` }));
    expect(providerFootprint(many)).toHaveLength(8);
  });
});

describe("badges, dots and ages", () => {
  it.each([
    ["hetzner_live", "Live"],
    ["aws_cloudwatch", "Live AWS"],
    ["profile_config", "Account"],
    ["profile_probe", "Probe"],
    ["latest_scan", "Scan"],
    ["demo", "Demo"],
    ["", "Unknown"],
    [null, "Unknown"],
    ["custom_feed", "custom_feed"],
  ])("source %j shows %j", (source, badge) => expect(sourceBadge(source)).toBe(badge));

  it.each([
    ["Running", "live"],
    ["connected", "live"],
    ["configured", "neutral"],
    ["auth_error", "failing"],
    ["credentials_missing", "failing"],
    [null, "neutral"],
  ])("status %j has a %s dot", (status, dot) => expect(statusDot(status)).toBe(dot));

  it.each([
    [0, "0s ago"],
    [59, "59s ago"],
    [60, "1m ago"],
    [3599, "59m ago"],
    [3600, "1h ago"],
    [86399, "23h ago"],
  ])("%i seconds read %j", (seconds, text) => expect(formatAgo(seconds)).toBe(text));
});
