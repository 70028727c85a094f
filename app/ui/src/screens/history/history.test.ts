import { describe, expect, it } from "vitest";
import {
  coverageProviders,
  coverageRows,
  formatRunTime,
  parseRun,
  providerCoverage,
  providerIdentity,
  providerShift,
  ruleKeywords,
  runDate,
  runDeltas,
  scanTimeMs,
  signedNumber,
  statusFails,
  type HistoryFinding,
} from "./history";
import type { ScanHistoryItem } from "../../bridge/commands/scan";

const item = (extra: Partial<ScanHistoryItem> = {}): ScanHistoryItem => ({
  id: 1,
  scanned_at: 1_700_000_000,
  total_waste: 10,
  resource_count: 2,
  results_json: "[]",
  scan_meta: null,
  ...extra,
});
const f = (
  provider: string,
  cost: number,
  extra: Partial<HistoryFinding> = {},
): HistoryFinding => ({
  id: `${provider}-${cost}`,
  provider,
  resource_type: "EBS Volume",
  details: "Unattached volume",
  estimated_monthly_cost: cost,
  ...extra,
});

describe("reading runs", () => {
  it("parses findings and accounts, and reads unreadable texts as empty", () => {
    const run = parseRun(
      item({
        results_json: JSON.stringify([f("AWS", 1)]),
        scan_meta: JSON.stringify({ scanned_accounts: ["AWS (dev)", "Kubernetes (kind)"] }),
      }),
    );
    expect(run.findings).toHaveLength(1);
    expect(run.accounts).toEqual(["AWS (dev)", "Kubernetes (kind)"]);
    expect(parseRun(item({ results_json: "{not json", scan_meta: "[]" }))).toMatchObject({
      findings: [],
      accounts: [],
    });
    expect(parseRun(item({ results_json: null, scan_meta: "{}" })).accounts).toEqual([]);
  });

  it("takes times of at least 10^12 as milliseconds", () => {
    expect(scanTimeMs(1_700_000_000)).toBe(1_700_000_000_000);
    expect(scanTimeMs(1_700_000_000_000)).toBe(1_700_000_000_000);
    expect(scanTimeMs(999_999_999_999)).toBe(999_999_999_999_000);
    expect(scanTimeMs(-1e12)).toBe(-1e12);
    expect(formatRunTime(1_700_000_000)).toBe(formatRunTime(1_700_000_000_000));
    expect(runDate(1_700_000_000)).toBe(runDate(1_700_000_000_000));
    expect(formatRunTime(Number.NaN)).toBe("-");
    expect(runDate(1e20)).toBe("unknown-date");
  });
});

describe("comparison with the prior run", () => {
  const current = parseRun(
    item({ total_waste: 30, resource_count: 3, scan_meta: '{"scanned_accounts":["a","b"]}' }),
  );
  const prior = parseRun(item({ total_waste: 40, resource_count: 1, scan_meta: null }));
  it("gives deltas, none without a prior run", () => {
    expect(runDeltas(current, prior)).toEqual({ waste: -10, findings: 2, accounts: 2 });
    expect(runDeltas(current, null)).toBeNull();
  });
  it("ranks provider shifts by absolute change, drops zero pairs, four at most", () => {
    const now = [
      f("AWS", 5),
      f("AWS", 5),
      f("Azure", 1),
      f("", 3),
      f("GCP", 0),
      f("B", 2),
      f("C", 2),
    ];
    const before = [f("AWS", 1), f("Azure", 20), f("GCP", 0)];
    expect(providerShift(now, before)).toEqual([
      { provider: "Azure", current: 1, prior: 20, delta: -19 },
      { provider: "AWS", current: 10, prior: 1, delta: 9 },
      { provider: "Unknown", current: 3, prior: 0, delta: 3 },
      { provider: "B", current: 2, prior: 0, delta: 2 },
    ]);
    expect(providerShift(now, null)).toEqual([]);
  });
});

describe("provider identity", () => {
  it.each([
    ["AWS (dev-profile)", { key: "aws", display: "AWS" }],
    ["Kubernetes (kind-local)", { key: "kubernetes", display: "Kubernetes" }],
    ["", { key: "unknown", display: "Unknown Provider" }],
    ["my_private-cloud", { key: "myprivatecloud", display: "My Private Cloud" }],
    ["OVHcloud", { key: "ovh", display: "OVHcloud" }],
    ["(x)", { key: "unknown", display: "Unknown Provider" }],
  ])("%j is %j", (text, identity) => expect(providerIdentity(text)).toEqual(identity));

  it("orders catalogue providers first in catalogue order, then the others by name", () => {
    const providers = coverageProviders(
      [f("Zed", 1), f("Azure", 1)],
      ["AWS (a)", "AWS (b)", "Kubernetes (k)"],
    );
    expect(providers.map((p) => p.key)).toEqual(["aws", "azure", "kubernetes", "zed"]);
  });
});

describe("coverage", () => {
  it.each([
    [
      "aws_eip_unused",
      "Elastic IP",
      ["ip", "eip", "floating ip", "elastic ip", "public ip", "reserved ip"],
    ],
    [
      "x_lifecycle",
      "Bucket lifecycle",
      [
        "bucket",
        "object",
        "oss",
        "bos",
        "obs",
        "tos",
        "oos",
        "cos",
        "s3",
        "r2",
        "storage",
        "lifecycle",
      ],
    ],
    ["plain", "Plain", []],
  ])("%s %j has keywords %j", (id, name, words) => expect(ruleKeywords(id, name)).toEqual(words));

  const aws = { key: "aws", display: "AWS" };
  it("counts by keyword substrings, so an Elastic IP check counts details that mention 'ip'", () => {
    const findings = [
      f("AWS", 1, { resource_type: "EC2 Instance", details: "Stopped since July, ship it" }),
      f("AWS", 2),
    ];
    expect(
      providerCoverage(
        aws,
        [
          { id: "aws_eip", name: "Elastic IP" },
          { id: "aws_x", name: "Misc" },
        ],
        findings,
      ),
    ).toEqual([
      ["AWS", "Elastic IP", "1 issues"],
      ["AWS", "Misc", "2 issues"],
    ]);
  });
  it("lists every check as Clean without findings, and falls back to types, then to four families", () => {
    expect(
      providerCoverage(
        aws,
        [
          { id: "a", name: "EBS" },
          { id: " ", name: "blank" },
        ],
        [],
      ),
    ).toEqual([["AWS", "EBS", "Clean"]]);
    expect(providerCoverage(aws, [], [f("AWS", 1), f("AWS", 2, { resource_type: "EIP" })])).toEqual(
      [
        ["AWS", "EBS Volume", "1 issues"],
        ["AWS", "EIP", "1 issues"],
      ],
    );
    expect(providerCoverage(aws, [], []).map((row) => row[1])).toEqual([
      "Compute Resources",
      "Storage Resources",
      "Network Resources",
      "Database Resources",
    ]);
  });
  it("calls a check Clean only when the run's failure records leave it checked", () => {
    const checks = [
      { id: "aws_ebs", name: "EBS" },
      { id: "aws_eip", name: "Elastic IP" },
    ];
    const failure = (check: string, text = "could not be checked: denied") => ({
      provider: "aws",
      account: "dev",
      check,
      text,
      count: null,
    });
    const cases: [string, ReturnType<typeof failure>[], string[]][] = [
      ["no records", [], ["Clean", "Clean"]],
      ["one check failed", [failure("aws_eip")], ["Clean", "Not checked"]],
      ["the login was refused", [failure("credentials")], ["Not checked", "Not checked"]],
      ["a check not in the list failed", [failure("aws_other")], ["Not checked", "Not checked"]],
      [
        "another provider's record",
        [{ ...failure("credentials"), provider: "linode" }],
        ["Clean", "Clean"],
      ],
    ];
    for (const [what, failures, statuses] of cases)
      expect(
        providerCoverage(aws, checks, [], failures).map((row) => row[2]),
        what,
      ).toEqual(statuses);
    // A check with a record is not checked whatever its findings' keywords count; the others
    // keep their count; a missing local tool is not "Not checked".
    expect(
      providerCoverage(aws, checks, [f("AWS", 1)], [failure("aws_eip")]).map((row) => row[2]),
    ).toEqual(["1 issues", "Not checked"]);
    expect(providerCoverage(aws, checks, [f("AWS", 1)], [failure("credentials")])[0][2]).toBe(
      "Not checked",
    );
    const gpu = { key: "airuntime", display: "Ai Runtime" };
    const noTools = failure(
      "gpu_runtime",
      "could not be checked: GPU probe failed for both nvidia-smi and rocm-smi. nvidia-smi: failed to execute nvidia-smi: No such file or directory (os error 2); rocm-smi: failed to execute rocm-smi: No such file or directory (os error 2)",
    );
    expect(
      providerCoverage(
        gpu,
        [],
        [],
        [{ ...noTools, provider: "ai-runtime", account: "local" }],
      )[0][2],
    ).toBe("Not available on this machine");
  });
  it("asks for every provider's checks; a failed lookup falls back to the resource types", async () => {
    const rows = await coverageRows([f("AWS", 1), f("Azure", 2)], [], async (key) => {
      if (key === "azure") throw new Error("no rules");
      return [{ id: "aws_ebs", name: "Unattached EBS volumes" }];
    });
    expect(rows).toEqual([
      ["AWS", "Unattached EBS volumes", "1 issues"],
      ["Azure", "EBS Volume", "1 issues"],
    ]);
  });
  it.each([
    ["3 issues", true],
    ["1 Issue", true],
    ["0 issues", false],
    ["Clean", false],
    ["reissues", false],
  ])("status %j fails: %s", (status, fails) => expect(statusFails(status)).toBe(fails));
  it("signs numbers", () => {
    expect([signedNumber(2), signedNumber(0), signedNumber(-1)]).toEqual(["+2", "0", "-1"]);
  });
});
