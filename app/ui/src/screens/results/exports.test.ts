import { describe, expect, it } from "vitest";
import { checkFailuresView, type CheckFailuresView } from "../../shared/checkFailures";
import { buildHandoffPackage, explanationParts, includesSensitive } from "./exports";
import { noFilters } from "./findings";
import type { EnrichedFinding } from "../../bridge/commands/scan";

describe("audience and explanation", () => {
  it.each([
    ["exec", true, false],
    ["exec", false, false],
    ["owner", true, true],
    ["owner", false, false],
    ["audit", false, true],
  ] as const)(
    "%s with the toggle %s includes sensitive fields: %s",
    (audience, toggle, included) => {
      expect(includesSensitive(audience, toggle)).toBe(included);
    },
  );

  it("lists the present parts in order, trimmed", () => {
    const parts = explanationParts({
      id: "x",
      provider: "AWS",
      resource_type: "t",
      estimated_monthly_cost: 1,
      review_priority: " high ",
      lifecycle_status: "  ",
      owner_assigned: false,
      was_reopened: true,
      detection_reason: "idle",
      estimation_rationale: "list price",
    });
    expect(parts).toEqual([
      "Priority: high",
      "Owner: unassigned",
      "Execution: reopened",
      "Why: idle",
      "Estimate: list price",
    ]);
  });
});

describe("handoff package", () => {
  const scope: EnrichedFinding[] = [
    {
      id: "vol-0123456789",
      provider: "AWS",
      region: "eu-west-1",
      resource_type: "EBS Volume",
      details: "Unattached, 100 GiB, since March",
      estimated_monthly_cost: 8.004,
      action_type: "DELETE",
      account_name: "生产账户",
      review_priority: "high",
    },
    {
      id: "i-7",
      provider: "Azure",
      resource_type: "VM",
      estimated_monthly_cost: 2,
      action_type: "RIGHTSIZE",
    },
  ];
  const build = (includeSensitive: boolean, failures?: CheckFailuresView) =>
    buildHandoffPackage({
      scope,
      scopeType: "selected",
      selectedCount: 2,
      filteredCount: 9,
      filters: { ...noFilters, search: "vol" },
      governance: {
        lifecycle: new Map([
          ["i-7", { resource_id: "i-7", provider: "Azure", status: "closed", owner_id: "ops" }],
        ]),
        owners: [],
      },
      audience: "owner",
      includeSensitive,
      generatedAt: new Date(Date.UTC(2026, 0, 2, 3, 4, 5, 6)),
      formatMoney: (usd) => `$${usd.toFixed(2)}`,
      failures,
    });

  it("names its files by scope and UTC date and its id by the moment", () => {
    const pack = build(false);
    expect([pack.summaryFilename, pack.findingsFilename, pack.manifestFilename]).toEqual([
      "handoff_selected_2026-01-02.txt",
      "handoff_selected_2026-01-02.csv",
      "handoff_selected_2026-01-02.json",
    ]);
    expect(pack.packageId).toBe("handoff_selected_2026-01-02_1767323045006");
  });

  it("masks ids, accounts and details unless sensitive fields are included", () => {
    const masked = build(false);
    const lines = masked.findingsCsv.split("\n");
    expect(lines[0]).toBe(
      "\uFEFFResource ID,Provider,Account,Region,Type,Action,Review Priority,Confidence,Monthly Cost," +
        "Estimated CO2e Monthly (kg),Owner ID,Lifecycle Status,Owner Assigned,Overdue,Reopened," +
        "Detection Reason,Evidence Summary,Action Caution,Estimation Rationale,Details",
    );
    expect(lines[1]).toBe(
      `********456789,AWS,****,eu-west-1,EBS Volume,DELETE,high,,8.00,1.76,,detected,true,false,false,,,,,${"*".repeat(22)}ince March`,
    );
    expect(lines[2]).toBe(
      "***,Azure,********uted,,VM,RIGHTSIZE,,,2.00,0.70,ops,closed,true,false,false,,,,,",
    );
    const manifest = JSON.parse(masked.manifestJson);
    expect(Object.keys(manifest)).toEqual([
      "schema_name",
      "schema_version",
      "generated_at",
      "scope",
      "metrics",
      "top_findings",
      "artifacts",
    ]);
    expect(manifest.generated_at).toBe("2026-01-02T03:04:05.006Z");
    expect(manifest.scope).toMatchObject({
      selected_count: 2,
      filtered_count: 9,
      filters: {
        provider: "All",
        search_query: "vol",
        account_id: null,
        resource_type: null,
        delete_only: false,
      },
      providers: ["AWS", "Azure"],
      accounts: ["unattributed", "生产账户"],
      owners: ["ops"],
    });
    expect(manifest.metrics.lifecycle_breakdown).toEqual({ detected: 1, closed: 1 });
    expect(manifest.top_findings[0]).toMatchObject({
      id: "********456789",
      account: "****",
      estimated_monthly_cost: 8,
    });
    expect(masked.manifestJson.endsWith("}")).toBe(true);

    const full = build(true);
    expect(full.findingsCsv.split("\n")[1]).toContain("vol-0123456789,AWS,生产账户,");
    expect(full.summaryText.split("\n").slice(16, 23)).toEqual([
      "- Providers: AWS, Azure",
      "- Accounts: unattributed, 生产账户",
      "- Owners: ops",
      "- Lifecycle: detected=1, closed=1",
      "- Priority: urgent=0, high=1, medium=0, low=1",
      "- Audience: owner",
      "- Sensitive fields: included",
    ]);
  });

  it("adds the scan's failure records after every line and member it always had", () => {
    const failures = checkFailuresView([
      {
        provider: "linode",
        account: "linode-prod",
        check: "credentials",
        text: 'could not be checked: Linode API /v4/profile failed (401): {"errors":[{"reason":"Invalid Token"}]}',
        count: null,
      },
      {
        provider: "ai-runtime",
        account: "local",
        check: "gpu_runtime",
        text: "could not be checked: GPU probe failed for both nvidia-smi and rocm-smi. nvidia-smi: failed to execute nvidia-smi: No such file or directory (os error 2); rocm-smi: failed to execute rocm-smi: No such file or directory (os error 2)",
        count: null,
      },
    ]);
    for (const sensitive of [false, true]) {
      const plain = build(sensitive);
      const pack = build(sensitive, failures);
      expect(pack.findingsCsv).toBe(plain.findingsCsv);
      expect(pack.summaryText.startsWith(`${plain.summaryText}\n\nResources Not Checked:\n`)).toBe(
        true,
      );
      const manifest = JSON.parse(pack.manifestJson);
      const { check_failures: listed, ...rest } = manifest;
      expect(rest).toEqual(JSON.parse(plain.manifestJson));
      expect(Object.keys(manifest).at(-1)).toBe("check_failures");
      expect(listed).toEqual([
        {
          provider: "Linode",
          account: sensitive ? "linode-prod" : "*******prod",
          check: null,
          resources_not_checked: null,
          reason: sensitive
            ? "could not be read: login refused: 401 Unauthorized: Invalid Token. Credentials were rejected by the provider. Verify access key and secret."
            : "could not be read: 401 Unauthorized",
        },
        {
          provider: "AI Runtime",
          account: sensitive ? "this machine" : "********hine",
          check: "GPU devices",
          resources_not_checked: null,
          reason: "not available on this machine",
        },
      ]);
    }
    expect(build(true, failures).summaryText.split("\n").slice(-4)).toEqual([
      "Resources Not Checked:",
      "- 1 account could not be read",
      "- Linode / linode-prod: could not be read: login refused: 401 Unauthorized: Invalid Token. Credentials were rejected by the provider. Verify access key and secret.",
      "- AI Runtime / this machine / GPU devices: not available on this machine",
    ]);
  });
});
