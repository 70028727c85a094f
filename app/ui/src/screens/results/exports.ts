// The texts the scan results screen exports: the explanation parts of the PDFs and the three
// files of a handoff package (summary, findings CSV, manifest). Pure functions over the screen's
// state, so the files can be checked byte by byte. The CSV report of the whole list is written by
// the back end from the screen's view (export_findings_csv), a million findings being too many
// to pass through the page.
import { reasonPhrase, type CheckFailuresView, type FailureLine } from "../../shared/checkFailures";
import { csvTable } from "../../shared/csv";
import { failureEntries } from "../../shared/failureReport";
import { estimateFindingCo2e, formatCo2eKg, summarizeFindingsCo2e } from "../../shared/esg";
import { maskSensitive } from "../../shared/maskSensitive";
import {
  accountKey,
  accountLabel,
  countByPriority,
  urgencyOrder,
  type FindingFilters,
  type Governance,
} from "./findings";
import type { EnrichedFinding } from "../../bridge/commands/scan";

export type Audience = "exec" | "owner" | "audit";
export type ScopeType = "selected" | "filtered";

/** Whether an audience's exports carry ids, account labels and details in full. */
export function includesSensitive(audience: Audience, toggle: boolean): boolean {
  return audience === "audit" || (audience === "owner" && toggle);
}

/** The UTC date of a moment as YYYY-MM-DD, the date in every export's file name. */
export const exportDate = (moment: Date) => moment.toISOString().slice(0, 10);

const money = (value: number) => (Number.isFinite(value) ? value : 0).toFixed(2);
const round2 = (value: number) => Math.round((Number.isFinite(value) ? value : 0) * 100) / 100;

/** The priority, execution and explanation notes of a finding, in the exports' order. */
export function explanationParts(finding: EnrichedFinding): string[] {
  const parts: string[] = [];
  const add = (prefix: string, value: string | null | undefined) => {
    const text = String(value ?? "").trim();
    if (text) parts.push(prefix + text);
  };
  add("Priority: ", finding.review_priority);
  add("Confidence: ", finding.confidence_level);
  add("Lifecycle: ", finding.lifecycle_status);
  if (finding.owner_assigned === false) parts.push("Owner: unassigned");
  if (finding.is_overdue) parts.push("Execution: overdue");
  if (finding.was_reopened) parts.push("Execution: reopened");
  add("Why: ", finding.detection_reason);
  add("Evidence: ", finding.evidence_summary);
  add("Caution: ", finding.action_caution);
  add("Estimate: ", finding.estimation_rationale);
  return parts;
}

export interface HandoffInput {
  scope: readonly EnrichedFinding[];
  scopeType: ScopeType;
  selectedCount: number;
  filteredCount: number;
  filters: FindingFilters;
  governance: Governance;
  audience: Audience;
  includeSensitive: boolean;
  generatedAt: Date;
  formatMoney: (usd: number) => string;
  /** What the scan could not check; listed after everything else when there is any. */
  failures?: CheckFailuresView;
}

export interface HandoffPackage {
  packageId: string;
  summaryFilename: string;
  findingsFilename: string;
  manifestFilename: string;
  summaryText: string;
  findingsCsv: string;
  manifestJson: string;
  savings: number;
  co2e: number;
}

const sorted = (values: Iterable<string>) => [...new Set(values)].sort();

// The failure records as a handoff pack lists them. With sensitive fields masked the account is
// masked and the provider's message left out: only the status and the permission stay.
function failureRecords(
  view: CheckFailuresView | undefined,
  maskAccount: (text: string) => string,
  includeSensitive: boolean,
) {
  if (!view) return [];
  const reasonOf = (line: FailureLine) => {
    if (includeSensitive) return reasonPhrase(line);
    const kept = [line.status, line.permission ? `needs ${line.permission}` : null].filter(Boolean);
    return kept.length ? kept.join(", ") : "reason masked";
  };
  return failureEntries(view, reasonOf).map(({ line, reason }) => ({
    provider: line.provider,
    account: maskAccount(line.account),
    check: line.check,
    resources_not_checked: line.count,
    reason,
  }));
}

/** The three texts of a handoff package and what its stored record says about them. */
export function buildHandoffPackage(input: HandoffInput): HandoffPackage {
  const { scope, scopeType, governance, includeSensitive, generatedAt } = input;
  const mask = (text: string | null | undefined, keep: number) =>
    includeSensitive ? String(text ?? "") : maskSensitive(text, keep);
  const date = exportDate(generatedAt);
  const base = `handoff_${scopeType}_${date}`;
  const names = {
    summary_txt: `${base}.txt`,
    findings_csv: `${base}.csv`,
    manifest_json: `${base}.json`,
  };
  const record = (finding: EnrichedFinding) => governance.lifecycle.get(finding.id);
  const statusOf = (finding: EnrichedFinding) => record(finding)?.status ?? "detected";

  const savings = scope.reduce(
    (sum, f) => sum + (Number.isFinite(f.estimated_monthly_cost) ? f.estimated_monthly_cost : 0),
    0,
  );
  const co2e = summarizeFindingsCo2e(scope).totalMonthlyCo2eKg;
  const lifecycle: Record<string, number> = {};
  for (const finding of scope)
    lifecycle[statusOf(finding)] = (lifecycle[statusOf(finding)] ?? 0) + 1;
  const priorities = countByPriority(scope);
  const providers = sorted(scope.map((f) => f.provider));
  const accounts = sorted(scope.map(accountKey));
  const owners = sorted(scope.map((f) => record(f)?.owner_id ?? "").filter(Boolean));
  const generated = generatedAt.toISOString();
  const orNull = (text: string) => (text ? text : null);
  const gaps = failureRecords(input.failures, (text) => mask(text, 4), includeSensitive);

  const manifest = {
    schema_name: "vdn_handoff_manifest",
    schema_version: "1.1.0",
    generated_at: generated,
    scope: {
      type: scopeType,
      selected_count: input.selectedCount,
      filtered_count: input.filteredCount,
      filters: {
        provider: input.filters.provider,
        search_query: orNull(input.filters.search),
        account_id: orNull(input.filters.accountId),
        resource_type: orNull(input.filters.resourceType),
        delete_only: input.filters.deleteOnly,
      },
      providers,
      accounts,
      owners,
      audience: input.audience,
      include_sensitive_fields: includeSensitive,
    },
    metrics: {
      findings: scope.length,
      identified_savings_monthly: round2(savings),
      estimated_co2e_kg_monthly: round2(co2e),
      lifecycle_breakdown: lifecycle,
      priority_breakdown: priorities,
    },
    top_findings: urgencyOrder(scope)
      .slice(0, 5)
      .map((finding) => ({
        id: mask(finding.id, 6),
        provider: finding.provider,
        account: mask(accountLabel(finding), 4),
        resource_type: finding.resource_type,
        action_type: finding.action_type,
        review_priority: finding.review_priority ?? null,
        confidence_level: finding.confidence_level ?? null,
        estimated_monthly_cost: round2(finding.estimated_monthly_cost),
        lifecycle_status: finding.lifecycle_status || "detected",
        owner_assigned: finding.owner_assigned !== false,
        is_overdue: Boolean(finding.is_overdue),
        was_reopened: Boolean(finding.was_reopened),
      })),
    artifacts: names,
    ...(gaps.length ? { check_failures: gaps } : {}),
  };

  const findingsCsv = csvTable([
    [
      "Resource ID",
      "Provider",
      "Account",
      "Region",
      "Type",
      "Action",
      "Review Priority",
      "Confidence",
      "Monthly Cost",
      "Estimated CO2e Monthly (kg)",
      "Owner ID",
      "Lifecycle Status",
      "Owner Assigned",
      "Overdue",
      "Reopened",
      "Detection Reason",
      "Evidence Summary",
      "Action Caution",
      "Estimation Rationale",
      "Details",
    ],
    ...scope.map((finding) => [
      mask(finding.id, 6),
      finding.provider,
      mask(accountLabel(finding), 4),
      finding.region,
      finding.resource_type,
      finding.action_type,
      finding.review_priority ?? "",
      finding.confidence_level ?? "",
      money(finding.estimated_monthly_cost),
      money(estimateFindingCo2e(finding).monthlyCo2eKg),
      record(finding)?.owner_id ?? "",
      statusOf(finding),
      finding.owner_assigned === false ? "false" : "true",
      finding.is_overdue ? "true" : "false",
      finding.was_reopened ? "true" : "false",
      finding.detection_reason ?? "",
      finding.evidence_summary ?? "",
      finding.action_caution ?? "",
      finding.estimation_rationale ?? "",
      mask(finding.details, 10),
    ]),
  ]);

  const listOr = (items: string[], none: string) => (items.length ? items.join(", ") : none);
  const lifecycleText = Object.entries(lifecycle).map(([status, n]) => `${status}=${n}`);
  const summaryText = [
    "Veydrin Handoff Pack",
    "Schema: vdn_handoff_manifest 1.1.0",
    `Generated: ${generated}`,
    `Scope Type: ${scopeType}`,
    `Findings: ${scope.length}`,
    `Estimated Savings: ${input.formatMoney(savings)}/month`,
    `Estimated CO2e: ${formatCo2eKg(co2e)}/month`,
    "",
    "Applied Filters:",
    `- Provider filter: ${input.filters.provider}`,
    `- Search query: ${input.filters.search || "(none)"}`,
    `- Delete-only: ${input.filters.deleteOnly ? "true" : "false"}`,
    `- Account filter: ${input.filters.accountId || "(none)"}`,
    `- Resource type filter: ${input.filters.resourceType || "(none)"}`,
    "",
    "Scope Breakdown:",
    `- Providers: ${listOr(providers, "(none)")}`,
    `- Accounts: ${listOr(accounts, "(none)")}`,
    `- Owners: ${listOr(owners, "(unassigned)")}`,
    `- Lifecycle: ${listOr(lifecycleText, "(none)")}`,
    `- Priority: urgent=${priorities.urgent}, high=${priorities.high}, medium=${priorities.medium}, low=${priorities.low}`,
    `- Audience: ${input.audience}`,
    `- Sensitive fields: ${includeSensitive ? "included" : "masked"}`,
    "",
    "Artifacts:",
    `- ${names.findings_csv}`,
    `- ${names.manifest_json}`,
    ...(gaps.length
      ? [
          "",
          "Resources Not Checked:",
          ...(input.failures?.headline ? [`- ${input.failures.headline}`] : []),
          ...gaps.map(
            (gap) =>
              `- ${[gap.provider, gap.account, gap.check].filter(Boolean).join(" / ")}: ${gap.reason}`,
          ),
        ]
      : []),
  ].join("\n");

  return {
    packageId: `${base}_${generatedAt.getTime()}`,
    summaryFilename: names.summary_txt,
    findingsFilename: names.findings_csv,
    manifestFilename: names.manifest_json,
    summaryText,
    findingsCsv,
    manifestJson: JSON.stringify(manifest, null, 2),
    savings,
    co2e,
  };
}
