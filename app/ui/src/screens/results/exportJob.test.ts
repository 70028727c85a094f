import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { findingsOfTable, type ExplanationTexts, type RowsTable } from "../../bridge/commands/scan";
import { setBridge } from "../../bridge/ipc";
import { checkFailuresView } from "../../shared/checkFailures";
import { formatMoney } from "../../shared/useCurrency";
import { ExportJobRun, type ExportJob, type JobOutput } from "./exportJob";
import { rowsTable } from "../inventory/fakeInventoryView";
import { scopeParts, type ScopeSource } from "./exportInWorker";
import { buildHandoffPackage } from "./exports";
import { withExplanations, type Explained } from "./explanations";
import { noFilters, type Governance } from "./findings";
import { buildPdfReport, defaultReportConfig } from "./pdfReport";

// Findings with what the files quote, mask, wrap or cannot draw, as the back end's table.
const table: RowsTable = rowsTable([
  {
    id: "vol-0123456789",
    provider: "AWS",
    region: "eu-west-1",
    resource_type: "EBS Volume",
    details: 'A "quoted", detail\nover lines',
    estimated_monthly_cost: 8.004,
    action_type: "DELETE",
    account_id: "111122223333",
    account_name: "prod",
    confidence_level: "high",
    review_priority: "urgent",
    lifecycle_status: "assigned",
    owner_assigned: true,
    is_overdue: true,
  },
  {
    id: "i-7",
    provider: "Azure",
    resource_type: "VM",
    estimated_monthly_cost: 30,
    action_type: "RIGHTSIZE",
    account_name: "生产账户",
    review_priority: "low",
    owner_assigned: false,
    was_reopened: true,
  },
  {
    id: "ip-3",
    provider: "GCP",
    region: "us-central1",
    resource_type: "External IP",
    details: "Reserved, unused",
    estimated_monthly_cost: 1.5,
    action_type: "DELETE",
    account_id: "",
    confidence_level: "medium",
    review_priority: "high",
  },
  {
    id: "snap-ümlaut",
    provider: "AWS",
    region: "us-east-1",
    resource_type: "EBS Snapshot",
    details: "Old snapshot ✓",
    estimated_monthly_cost: Number.NaN,
    action_type: "ARCHIVE",
    account_id: "9",
    confidence_level: "high",
    review_priority: "medium",
    lifecycle_status: "closed",
    owner_assigned: true,
  },
  {
    id: "disk-5",
    provider: "Azure",
    region: "westeurope",
    resource_type: "Managed Disk",
    details: "Unattached",
    estimated_monthly_cost: 12.345,
  },
  {
    id: "vm-7",
    provider: "GCP",
    region: "europe-west1",
    resource_type: "VM",
    details: "Idle for 30 days",
    estimated_monthly_cost: 99.99,
    action_type: "RIGHTSIZE",
    confidence_level: "medium",
    review_priority: "urgent",
    lifecycle_status: "in_review",
    owner_assigned: false,
    is_overdue: true,
    was_reopened: true,
  },
]);
const scope = findingsOfTable(table);
const texts = (id: string, why: string): ExplanationTexts => ({
  id,
  detection_reason: why,
  evidence_summary: `Evidence of ${id}, "measured"`,
  action_caution: "",
  estimation_rationale: "List price",
});
// The screen knows two findings' texts; the back end answers the rest (one finding has none).
const known: Explained = new Map([
  ["i-7", texts("i-7", "Known: idle")],
  ["vm-7", texts("vm-7", "Known: low CPU")],
]);
const answered = scope
  .filter((finding) => finding.id !== "disk-5")
  .map((finding) => texts(finding.id, `Stored: ${finding.id} unused`));

const governance: Governance = {
  lifecycle: new Map([
    ["vol-0123456789", { finding_id: "vol-0123456789", status: "assigned", owner_id: "ops" }],
    ["vm-7", { finding_id: "vm-7", status: "in_review", owner_id: "data" }],
  ]) as unknown as Governance["lifecycle"],
  owners: [],
};
const failures = checkFailuresView([
  {
    provider: "linode",
    account: "linode-prod",
    check: "nodebalancers",
    text: "could not be checked: Linode API /v4/nodebalancers failed (403): forbidden",
    count: 2,
  },
]);
const currency = { code: "EUR", customRate: 0.9 };
const format = (usd: number) => formatMoney(usd, currency);
const generatedAt = new Date("2026-03-07T09:05:00.123Z");

// The back end's view, read in stretches as the export reads it.
beforeEach(() => {
  setBridge({
    invoke: async (command, args) => {
      if (command === "get_findings_view_rows") {
        const first = Number(args.first);
        return { keys: table.keys, rows: table.rows.slice(first, first + Number(args.count)) };
      }
      if (command === "get_finding_explanations") {
        const ids = new Set(args.ids as string[]);
        return answered.filter((entry) => ids.has(entry.id));
      }
      throw new Error(`unexpected command ${command}`);
    },
    listen: () => () => {},
    appVersion: async () => "0",
  });
  // The PDF writer stamps its file with the time and a random id.
  vi.useFakeTimers({ now: generatedAt, toFake: ["Date"] });
  vi.spyOn(Math, "random").mockReturnValue(0.25);
});
afterEach(() => {
  setBridge(null);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// The job as the worker runs it: everything crosses as a message does.
async function runJob(job: ExportJob, source: ScopeSource): Promise<JobOutput> {
  const run = new ExportJobRun(structuredClone(job));
  for await (const part of scopeParts(source, known, 3)) run.add(structuredClone(part));
  return run.finish();
}

const bytes = async (file: Blob) => new Uint8Array(await file.arrayBuffer());
const decoded = (base64: string) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));

describe("exports built by the export worker", () => {
  it.each([
    ["whole list, checklist", { view: 4, filters: {} } as unknown as ScopeSource, true],
    ["given rows, no checklist", { rows: scope }, false],
  ])("the PDF of the %s is the page's own, byte for byte", async (_, source, checklist) => {
    const config = { ...defaultReportConfig, checklist, company: "Acme, Inc." };
    const today = await buildPdfReport(
      await withExplanations(scope, known),
      config,
      format,
      generatedAt,
      failures,
    );
    const built = await runJob(
      { kind: "pdf", config, generatedAt: generatedAt.getTime(), currency, failures },
      source,
    );
    if (built.kind !== "pdf") throw new Error("no PDF");
    expect(built.count).toBe(scope.length);
    expect(await bytes(built.pdf.file)).toEqual(await bytes(today));
    expect(decoded(built.pdf.base64)).toEqual(await bytes(today));
  });

  it.each([
    ["filtered", false, "owner"],
    ["selected", true, "audit"],
  ] as const)(
    "the %s handoff pack's three files are the page's own, byte for byte",
    async (scopeType, sensitive, audience) => {
      const input = {
        scopeType,
        selectedCount: scopeType === "selected" ? scope.length : 0,
        filteredCount: scope.length,
        filters: { ...noFilters, search: "vol" },
        governance,
        audience,
        includeSensitive: sensitive,
        failures,
      };
      const today = buildHandoffPackage({
        ...input,
        scope: await withExplanations(scope, known),
        generatedAt,
        formatMoney: format,
      });
      const source: ScopeSource =
        scopeType === "selected" ? { rows: scope } : ({ view: 4, filters: {} } as never);
      const built = await runJob(
        { kind: "handoff", input, generatedAt: generatedAt.getTime(), currency },
        source,
      );
      if (built.kind !== "handoff") throw new Error("no pack");
      expect(built.pack).toEqual(today);
      expect(built.count).toBe(scope.length);
      const files = [today.summaryText, today.findingsCsv, `${today.manifestJson}\n`];
      for (const [index, file] of built.files.entries()) {
        const expected = new TextEncoder().encode(files[index]);
        expect(await bytes(file.file)).toEqual(expected);
        expect(decoded(file.base64)).toEqual(expected);
      }
    },
  );
});
