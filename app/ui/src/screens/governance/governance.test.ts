import { describe, expect, it } from "vitest";
import { CSV_BOM } from "../../shared/csv";
import {
  formatKg,
  formatPercent,
  formatUtcMinute,
  governanceRecommendations,
  topErrorCategories,
  utcDateStamp,
} from "./governance";
import { packFileName, weeklyPackCsv, weeklyPackText, type WeeklyPackInput } from "./weeklyPack";
import type {
  GovernanceErrorTaxonomy,
  GovernanceScorecard,
  GovernanceStatsResponse,
} from "../../bridge/commands/governance";

const R4 = "Improve credential and network reliability to raise scan check success above 90%.";
const R6 = "Coverage is narrow; onboard more production accounts to avoid governance blind spots.";
const STABLE =
  "Governance baseline is stable. Keep weekly review cadence and track provider-level closure trends.";

const healthy: Partial<GovernanceScorecard> = {
  overdue_open: 0,
  reopened_open: 0,
  lifecycle_total: 10,
  closure_rate_pct: 40,
  scan_check_success_rate_pct: 95,
  positive_scan_rate_pct: 20,
  active_accounts: 5,
};
const taxonomy = (counts: [string, number][], total = 0): GovernanceErrorTaxonomy => ({
  taxonomy_version: "v1",
  total_failed_checks: total,
  categories: counts.map(([label, count]) => ({
    category: label.toLowerCase(),
    label,
    count,
    ratio_pct: 0,
  })),
});

describe("formatting", () => {
  it.each([
    [0, "-"],
    [null, "-"],
    [Number.NaN, "-"],
    [1e20, "-"],
    [1_700_000_000, "2023-11-14 22:13 UTC"],
  ])("formatUtcMinute(%j) is %j", (value, text) => expect(formatUtcMinute(value)).toBe(text));
  it("formats percentages, kilograms and dates", () => {
    expect([formatPercent(33.333), formatPercent("x"), formatPercent(Infinity)]).toEqual([
      "33.3%",
      "0.0%",
      "0.0%",
    ]);
    expect([formatKg(12.34), formatKg(undefined)]).toEqual(["12.3 kg", "0.0 kg"]);
    // 00:30 at UTC+2 is 22:30 UTC of the previous day: the file takes the UTC date.
    expect(utcDateStamp(Date.UTC(2026, 11, 16, 22, 30) / 1000)).toBe("2026-12-16");
    expect(utcDateStamp(Number.NaN)).toBe("unknown-date");
  });
});

describe("top error categories", () => {
  it("drops zero counts, orders by count then label, keeps five", () => {
    const top = topErrorCategories(
      taxonomy([
        ["Timeout", 2],
        ["Network Connectivity", 5],
        ["Authentication / Authorization", 2],
        ["Unknown", 0],
        ["A", 1],
        ["B", 1],
        ["C", 1],
      ]),
    );
    expect(top.map((row) => row.label)).toEqual([
      "Network Connectivity",
      "Authentication / Authorization",
      "Timeout",
      "A",
      "B",
    ]);
    expect(topErrorCategories(null)).toEqual([]);
  });
});

describe("recommendations", () => {
  it.each([
    ["no scorecard", null, null, []],
    ["an empty history", {}, null, [R4, R6]],
    [
      "two overdue findings only",
      { ...healthy, overdue_open: 2 },
      taxonomy([]),
      [
        "There are 2 overdue open findings. Triage the oldest assigned items before adding new cleanup work.",
      ],
    ],
    ["a healthy baseline", healthy, taxonomy([]), [STABLE]],
    [
      "a closure rate of 33.3 with records",
      { ...healthy, closure_rate_pct: 33.333 },
      null,
      [
        "Closure rate is 33.3%. Shift weekly review from discovery-only to owner follow-up and verified closure.",
      ],
    ],
    [
      "no lifecycle records",
      { ...healthy, lifecycle_total: 0, closure_rate_pct: 0 },
      null,
      [STABLE],
    ],
    [
      "reopened findings, a high positive rate",
      { ...healthy, reopened_open: 1, positive_scan_rate_pct: 35.1 },
      null,
      [
        "1 open findings were reopened. Review closure evidence and rollback quality before marking similar items done.",
        "High positive scan rate indicates recurring waste; assign top-provider owners in weekly review.",
      ],
    ],
    [
      "tied failure categories name the first in the answer's order",
      healthy,
      taxonomy(
        [
          ["Timeout", 3],
          ["Network Connectivity", 3],
        ],
        6,
      ),
      ["Most failures are timeout (3 checks). Assign an owner and close root causes this sprint."],
    ],
  ])("%s", (_, card, tax, expected) => {
    expect(governanceRecommendations(card as Partial<GovernanceScorecard> | null, tax)).toEqual(
      expected,
    );
  });
});

describe("weekly pack", () => {
  const stats: GovernanceStatsResponse = {
    generated_at: Date.UTC(2026, 11, 16, 22, 30) / 1000,
    window_days: 7,
    window_start_ts: 0,
    window_end_ts: 0,
    scorecard: {
      ...healthy,
      scan_runs: 4,
      findings: 9,
      identified_savings: 12.5,
      lifecycle_open: 6,
    },
    daily: [
      {
        day_ts: 0,
        day_label: "12-16",
        day_date: "2026-12-16",
        scan_runs: 1,
        positive_scan_runs: 1,
        findings: 3,
        savings: 4,
        estimated_co2e_kg_monthly: 1.68,
        scan_checks_attempted: 2,
        scan_checks_succeeded: 1,
        scan_checks_failed: 1,
        check_success_rate_pct: 50,
      },
    ],
    providers: [
      {
        provider: 'Acme, "the" cloud',
        scan_runs: 2,
        findings: 9,
        savings: 12.5,
        estimated_co2e_kg_monthly: 5.25,
        positive_scan_runs: 2,
      },
    ],
    accounts: [{ account: "Café Prod", scan_runs: 4, coverage_pct: 100 }],
    error_taxonomy: taxonomy([]),
  };
  const input: WeeklyPackInput = {
    stats,
    orgRows: [],
    topCategories: [],
    recommendations: [STABLE],
    money: (usd) => `€${(usd * 0.92).toFixed(2)}`,
  };

  it("names its files after the UTC date of generated_at", () => {
    expect(packFileName(stats, "pdf")).toBe("governance_weekly_pack_2026-12-16.pdf");
  });

  it("writes the clipboard text with placeholders for empty sections", () => {
    const text = weeklyPackText(input);
    expect(text.split("\n").slice(0, 4)).toEqual([
      "Veydrin Governance Weekly Pack (7d)",
      "Generated: 2026-12-16 22:30 UTC",
      "",
      "Scan Runs: 4",
    ]);
    expect(text).toContain("Identified Savings: €11.50\n");
    expect(text).toContain('1. Acme, "the" cloud: €11.50 / 9 findings\n');
    expect(text).toContain("1. Café Prod: 4 runs (100.0%)\n");
    expect(text).toContain("Top Error Categories:\nNo failed checks in selected window\n");
    expect(text).toContain("Failed Checks (Taxonomy v1): 0\n");
    expect(
      text.endsWith(
        `Org Lifecycle Summary:\nNo org lifecycle data\n\nRecommendations:\n1. ${STABLE}`,
      ),
    ).toBe(true);
  });

  it("writes the CSV with quoted cells and one placeholder row per empty section", () => {
    const csv = weeklyPackCsv(input);
    expect(csv.startsWith(`${CSV_BOM}Section,Metric,Value\nSummary,Window Days,7\n`)).toBe(true);
    expect(csv).toContain('\n"Acme, ""the"" cloud",2,9,€11.50,5.3 kg,2\n');
    expect(csv).toContain(
      "\nError Taxonomy\nCategory,Failed Checks,Ratio\nNo failed checks,0,0.0%\n",
    );
    expect(csv).toContain(
      "\nOrg Unit,Detected,Assigned,In Progress,Closed,Total\nNo org lifecycle data,0,0,0,0,0\n\nRecommendations\nNo,Guidance\n",
    );
    expect(csv).toContain("\n2026-12-16,1,3,€3.68,1.7 kg,50.0%\n");
    expect(csv.endsWith(`1,${STABLE}`)).toBe(true);
  });
});
