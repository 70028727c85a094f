import { describe, expect, it } from "vitest";
import type { CleanupAnswer, CleanupOffer, FindingOutcome } from "../../bridge/commands/cleanup";
import type { EnrichedFinding } from "../../bridge/commands/scan";
import { planStep, runOutcome } from "./useCleanup";

const finding = (id: string, extra: Partial<EnrichedFinding> = {}): EnrichedFinding => ({
  id,
  provider: "AWS",
  resource_type: "EBS Volume",
  estimated_monthly_cost: 1,
  action_type: "DELETE",
  ...extra,
});

const offers: CleanupOffer[] = [
  { provider: "AWS", resource_type: "EBS Volume" },
  { provider: "System" },
];

describe("the plan's step of a finding", () => {
  it.each([
    ["an offered kind is deleted", finding("a"), "delete"],
    [
      "a provider's every kind",
      finding("b", { provider: "System", resource_type: "Orphan" }),
      "delete",
    ],
    ["another kind of the provider", finding("c", { resource_type: "S3 Bucket" }), "not_offered"],
    ["a provider without a cleanup", finding("d", { provider: "DigitalOcean" }), "not_offered"],
    ["kinds compare exactly", finding("e", { resource_type: "ebs volume" }), "not_offered"],
    ["an action other than DELETE", finding("f", { action_type: "RIGHTSIZE" }), "left_out"],
    ["a lower-case delete", finding("g", { action_type: "delete" }), "left_out"],
  ])("%s", (_, f, step) => expect(planStep(f, offers, false)).toBe(step));

  it("waits for the offers, and counts every DELETE finding as cleaned in demonstration mode", () => {
    const droplet = finding("d", { provider: "DigitalOcean" });
    expect(planStep(droplet, null, false)).toBe("checking");
    expect(planStep(droplet, offers, true)).toBe("delete");
    expect(planStep(finding("f", { action_type: "ARCHIVE" }), null, true)).toBe("left_out");
  });
});

const answer = (outcomes: FindingOutcome[]): CleanupAnswer => ({
  total_savings: 0,
  wasted_resource_count: 0,
  cleanup_count: 0,
  history: [],
  outcomes,
});

describe("the outcome of a run", () => {
  const sent = [
    finding("vol-1"),
    finding("do-1", { provider: "DigitalOcean", resource_type: "Droplet" }),
  ];

  it("is success only when every finding sent was cleaned", () => {
    const all = answer([
      { id: "vol-1", outcome: "cleaned", reason: "" },
      { id: "do-1", outcome: "cleaned", reason: "" },
    ]);
    expect(runOutcome(sent, all)).toEqual({
      kind: "success",
      text: "Success: Cleanup executed successfully.",
    });
    expect(runOutcome([], answer([])).kind).toBe("success");
  });

  it("otherwise counts the cleaned and lists the others with their outcomes", () => {
    const some = answer([
      { id: "vol-1", outcome: "left", reason: "in use: attached to i-0abc" },
      { id: "do-1", outcome: "not_offered", reason: "remove it in the DigitalOcean console" },
    ]);
    expect(runOutcome([...sent, finding("vol-2")], some)).toEqual({
      kind: "partial",
      text: [
        "Cleaned 0 of 3 findings. Not cleaned:",
        "vol-1 (EBS Volume): left: in use: attached to i-0abc",
        "do-1 (Droplet): not offered here: remove it in the DigitalOcean console",
        "vol-2 (EBS Volume): no outcome was reported",
      ].join("\n"),
    });
  });

  it("lists a hundred of the others and counts the rest", () => {
    const many = Array.from({ length: 103 }, (_, i) =>
      finding(`d-${i}`, { provider: "DigitalOcean" }),
    );
    const lines = runOutcome(many, answer([])).text.split("\n");
    expect(lines).toHaveLength(102);
    expect(lines.at(-1)).toBe("And 3 more.");
  });
});
