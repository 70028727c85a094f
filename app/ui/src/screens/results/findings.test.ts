import { describe, expect, it } from "vitest";
import { countByPriority, noFilters, reviewOrder, urgencyOrder, visibleFindings } from "./findings";
import type { EnrichedFinding } from "../../bridge/commands/scan";

const finding = (id: string, extra: Partial<EnrichedFinding> = {}): EnrichedFinding => ({
  id,
  provider: "AWS",
  resource_type: "EBS Volume",
  estimated_monthly_cost: 1,
  ...extra,
});

describe("review order", () => {
  it.each([
    [
      "priority first, unknown and missing below low",
      [
        finding("a", { review_priority: "low" }),
        finding("b", { review_priority: "odd" }),
        finding("c", { review_priority: "URGENT" }),
        finding("d"),
        finding("e", { review_priority: "medium" }),
      ],
      ["c", "e", "a", "b", "d"],
    ],
    [
      "then confidence, then cost",
      [
        finding("a", {
          review_priority: "high",
          confidence_level: "low",
          estimated_monthly_cost: 99,
        }),
        finding("b", {
          review_priority: "high",
          confidence_level: "high",
          estimated_monthly_cost: 1,
        }),
        finding("c", {
          review_priority: "high",
          confidence_level: "high",
          estimated_monthly_cost: 5,
        }),
      ],
      ["c", "b", "a"],
    ],
    [
      "equal findings by id",
      [finding("vol-b"), finding("vol-a"), finding("vol-c")],
      ["vol-a", "vol-b", "vol-c"],
    ],
  ])("%s", (_, findings, ids) => {
    expect(reviewOrder(findings).map((f) => f.id)).toEqual(ids);
  });

  it("keeps list order for ties in the urgency order of the exports", () => {
    const ids = urgencyOrder([
      finding("z"),
      finding("a", { review_priority: "high" }),
      finding("m"),
    ]);
    expect(ids.map((f) => f.id)).toEqual(["a", "z", "m"]);
  });
});

describe("priority counts", () => {
  it.each([
    [[], { urgent: 0, high: 0, medium: 0, low: 0 }],
    [["urgent", "High", "MEDIUM", "low"], { urgent: 1, high: 1, medium: 1, low: 1 }],
    [[undefined, "critical", "", "low"], { urgent: 0, high: 0, medium: 0, low: 4 }],
  ])("%j", (priorities, counts) => {
    const findings = priorities.map((p, i) => finding(String(i), { review_priority: p }));
    expect(countByPriority(findings)).toEqual(counts);
  });
});

describe("filters", () => {
  const findings = [
    finding("i-1", {
      provider: "AWS",
      account_id: "Acc-1",
      action_type: "DELETE",
      details: "Idle box",
    }),
    finding("vm-2", { provider: "Azure", account_name: "Prod", resource_type: "Disk" }),
    finding("x-3", { provider: "Google Cloud", action_type: "delete" }),
  ];
  const governance = {
    lifecycle: new Map([
      ["vm-2", { resource_id: "vm-2", provider: "Azure", status: "assigned", owner_id: "o1" }],
    ]),
    owners: [{ id: "o1", display_name: "Ops", org_unit_id: "u1", is_active: true }],
  };
  it.each([
    [{}, ["i-1", "vm-2", "x-3"]],
    [{ search: "IDLE" }, ["i-1"]],
    [{ search: "prod" }, ["vm-2"]],
    [{ provider: "gcp" }, ["x-3"]],
    [{ accountId: "acc-1" }, ["i-1"]],
    [{ resourceType: "disk" }, ["vm-2"]],
    [{ deleteOnly: true }, ["i-1", "x-3"]],
    [{ ownerId: "o1" }, ["vm-2"]],
    [{ orgUnitId: "u1" }, ["vm-2"]],
    [{ orgUnitId: "u2" }, []],
  ])("%j", (filters, ids) => {
    const shown = visibleFindings(findings, { ...noFilters, ...filters }, governance);
    expect(shown.map((f) => f.id)).toEqual(ids);
  });
});
