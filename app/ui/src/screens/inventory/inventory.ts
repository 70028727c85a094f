// The resource inventory's figures: provider rows from the monitor inventory and the findings,
// the detail slice under the provider, account and search filters, the account concentration and
// the export cells. Pure functions, so the screen only holds state.
import {
  cloudProviderOptions,
  normalizeProviderToken,
  resolveProviderKey,
} from "../../shared/cloudProviders";
import { csvLines } from "../../shared/csv";
import type { InventoryAccountCard, InventoryProviderRow } from "../../bridge/commands/inventory";

export interface InventoryMetric {
  provider?: string | null;
  resource_type?: string | null;
  source?: string | null;
}

export interface InventoryFinding {
  id: string;
  provider: string;
  region?: string | null;
  resource_type?: string | null;
  details?: string | null;
  estimated_monthly_cost?: number | null;
  action_type?: string | null;
  account_id?: string | null;
  account_name?: string | null;
}

/** A provider's row: the back end's inventory view answers the same rows. */
export type ProviderRow = InventoryProviderRow;

export type SortKey =
  | "provider"
  | "resourceCount"
  | "estimatedCost"
  | "wasteCount"
  | "wasteAmount"
  | "quantityRatio"
  | "amountRatio";

export const providerKeyOf = (provider: string | null | undefined): string =>
  normalizeProviderToken(resolveProviderKey(String(provider ?? "") || "unknown"));

export function providerLabelOf(key: string, text: string | null | undefined): string {
  const known = cloudProviderOptions.find((row) => normalizeProviderToken(row.value) === key);
  if (known) return known.label;
  return String(text ?? "").trim() || "Unknown";
}

const cost = (finding: InventoryFinding) => {
  const value = finding.estimated_monthly_cost;
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
};

/** Monitor rows that are resources: no summary, account health or latest-scan fallback rows. */
export const inventoryRows = (metrics: readonly InventoryMetric[]) =>
  metrics.filter(
    (row) =>
      providerKeyOf(row.provider) !== "summary" &&
      row.resource_type !== "Connected Account" &&
      String(row.source ?? "").toLowerCase() !== "latest_scan",
  );

export const findingRows = <T extends InventoryFinding>(findings: readonly T[]) =>
  findings.filter((finding) => providerKeyOf(finding.provider) !== "summary");

export function providerRows(
  metrics: readonly InventoryMetric[],
  findings: readonly InventoryFinding[],
): ProviderRow[] {
  const groups = new Map<
    string,
    { label: string; inventory: number; waste: number; sum: number }
  >();
  const group = (provider: string | null | undefined) => {
    const key = providerKeyOf(provider);
    if (!key) return null;
    let entry = groups.get(key);
    if (!entry) {
      entry = { label: providerLabelOf(key, provider), inventory: 0, waste: 0, sum: 0 };
      groups.set(key, entry);
    }
    return entry;
  };
  for (const row of inventoryRows(metrics)) {
    const entry = group(row.provider);
    if (entry) entry.inventory += 1;
  }
  for (const finding of findingRows(findings)) {
    const entry = group(finding.provider);
    if (!entry) continue;
    entry.waste += 1;
    entry.sum += cost(finding);
  }
  const total = [...groups.values()].reduce((sum, entry) => sum + entry.sum, 0);
  return [...groups].map(([providerKey, entry]) => {
    const resourceCount = Math.max(entry.inventory, entry.waste);
    return {
      providerKey,
      providerLabel: entry.label,
      resourceCount,
      estimatedCost: entry.waste > 0 ? (entry.sum / entry.waste) * resourceCount : 0,
      wasteCount: entry.waste,
      wasteAmount: entry.sum,
      quantityRatio: resourceCount > 0 ? entry.waste / resourceCount : 0,
      amountRatio: total > 0 ? entry.sum / total : 0,
    };
  });
}

export function sortProviderRows(
  rows: readonly ProviderRow[],
  key: SortKey,
  direction: "asc" | "desc",
): ProviderRow[] {
  const sign = direction === "asc" ? 1 : -1;
  return [...rows].sort((a, b) =>
    key === "provider"
      ? sign * a.providerLabel.localeCompare(b.providerLabel)
      : sign * (a[key] - b[key]),
  );
}

/** The account a finding belongs to: its id, else its name, else "unattributed". */
export const accountKeyOf = (finding: InventoryFinding) =>
  finding.account_id || finding.account_name || "unattributed";

export interface DetailFilter {
  providers: readonly string[];
  account: string;
  search: string;
}

/** The findings of the effective providers, account and search, in their stored order. */
export function detailRows<T extends InventoryFinding>(
  findings: readonly T[],
  allProviders: readonly string[],
  filter: DetailFilter,
): T[] {
  const effective = new Set(filter.providers.length ? filter.providers : allProviders);
  const needle = filter.search.trim().toLowerCase();
  return findingRows(findings).filter((finding) => {
    if (!effective.has(providerKeyOf(finding.provider))) return false;
    if (filter.account && accountKeyOf(finding) !== filter.account) return false;
    if (!needle) return true;
    const text = [
      finding.id,
      finding.provider,
      finding.region,
      finding.resource_type,
      finding.details,
      finding.action_type,
    ]
      .map((value) => String(value ?? ""))
      .join(" ")
      .toLowerCase();
    return text.includes(needle);
  });
}

/** A detail row's selection key; it holds the row's position, so a moved row loses its key. */
export const detailRowKey = (finding: InventoryFinding, index: number) =>
  [
    providerKeyOf(finding.provider),
    finding.id,
    finding.region ?? "",
    finding.resource_type ?? "",
    String(cost(finding)),
    finding.action_type ?? "",
    index,
  ].join("|");

export const exportColumns = [
  ["provider", "Provider"],
  ["region", "Region"],
  ["resource_type", "Type"],
  ["id", "Resource ID"],
  ["estimated_monthly_cost", "Potential Waste ($/mo)"],
  ["action_type", "Suggested Action"],
  ["details", "Details"],
] as const;

export type ExportColumn = (typeof exportColumns)[number][0];

export function exportCell(finding: InventoryFinding, column: ExportColumn): string {
  if (column === "estimated_monthly_cost") return cost(finding).toFixed(2);
  return String(finding[column] ?? "");
}

/** Toggles an export column, keeping the fixed order; the last column stays. */
export function toggleColumn(
  chosen: readonly ExportColumn[],
  column: ExportColumn,
): ExportColumn[] {
  if (chosen.includes(column)) {
    return chosen.length > 1 ? chosen.filter((c) => c !== column) : [...chosen];
  }
  return exportColumns.map(([key]) => key).filter((key) => key === column || chosen.includes(key));
}

const labelsOf = (columns: readonly ExportColumn[]) =>
  columns.map((column) => exportColumns.find(([key]) => key === column)![1]);

export function exportTable(rows: readonly InventoryFinding[], columns: readonly ExportColumn[]) {
  return {
    head: labelsOf(columns),
    body: rows.map((row) => columns.map((column) => exportCell(row, column))),
  };
}

export function inventoryCsv(rows: readonly InventoryFinding[], columns: readonly ExportColumn[]) {
  const { head, body } = exportTable(rows, columns);
  return csvLines([head, ...body]);
}

/** An account card of the slice with its rows. */
export interface AccountGroup<T> extends InventoryAccountCard {
  rows: T[];
}

/** The detail rows by account, most waste first (ties in first-appearance order), the first six. */
export function accountConcentration<T extends InventoryFinding>(rows: readonly T[]) {
  const groups = new Map<string, AccountGroup<T> & { keys: Set<string> }>();
  for (const row of rows) {
    const key = accountKeyOf(row);
    let group = groups.get(key);
    if (!group) {
      const label = row.account_name || row.account_id || "Unattributed";
      group = { key, label, findings: 0, waste: 0, providers: 0, rows: [], keys: new Set() };
      groups.set(key, group);
    }
    group.findings += 1;
    group.waste += cost(row);
    group.keys.add(providerKeyOf(row.provider));
    group.providers = group.keys.size;
    group.rows.push(row);
  }
  return [...groups.values()]
    .sort((a, b) => b.waste - a.waste)
    .slice(0, 6)
    .map(({ keys: _keys, ...group }) => group as AccountGroup<T>);
}

export function scopeTitle(selected: readonly string[], rows: readonly ProviderRow[]): string {
  if (selected.length === 0) return "All Providers";
  if (selected.length > 1) return `${selected.length} Providers Selected`;
  return rows.find((row) => row.providerKey === selected[0])?.providerLabel ?? "Selected Provider";
}

/** The current UTC date as YYYY-MM-DD, the date in the inventory's file names. */
export const utcDate = (moment: Date) => moment.toISOString().slice(0, 10);

/** The summed monthly cost of these rows (a missing or non-finite cost counts 0). */
export const sumWaste = (rows: readonly InventoryFinding[]) =>
  rows.reduce((sum, row) => sum + cost(row), 0);

/** A count in the user's locale, and a ratio as a percentage with one decimal. */
export const formatCount = (value: number) => value.toLocaleString();
export const formatRatio = (ratio: number) => `${(ratio * 100).toFixed(1)}%`;
