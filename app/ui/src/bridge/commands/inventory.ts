// The resource inventory's view of the current findings: the window asks it for the slice it
// shows instead of holding every finding.
import { invoke } from "../ipc";
import type { ProviderOption } from "../../shared/cloudProviders";
import { findingsOfTable, type EnrichedFinding, type RowsTable } from "./scan";

/** What the provider rows read of a monitor inventory row. */
export interface InventoryMetricRow {
  provider?: string | null;
  resource_type?: string | null;
  source?: string | null;
}

/** The slice: the provider keys ticked (none for every provider), the account card, the search. */
export interface InventoryFilter {
  providers: string[];
  account: string;
  search: string;
}

export interface InventoryProviderRow {
  providerKey: string;
  providerLabel: string;
  resourceCount: number;
  estimatedCost: number;
  wasteCount: number;
  wasteAmount: number;
  quantityRatio: number;
  amountRatio: number;
}

export interface InventoryAccountCard {
  key: string;
  label: string;
  findings: number;
  waste: number;
  providers: number;
}

/** A page of the slice with its figures; `keys` are the page's row keys. */
export interface InventoryViewPage {
  view: number;
  providers: InventoryProviderRow[];
  count: number;
  waste: number;
  accounts: InventoryAccountCard[];
  page: number;
  pages: number;
  first: number;
  keys: string[];
  rows: EnrichedFinding[];
}

type WirePage = Omit<InventoryViewPage, "rows"> & { rows: RowsTable };
const pageOf = (answer: WirePage): InventoryViewPage => ({
  ...answer,
  rows: findingsOfTable(answer.rows),
});

/** Opens a view of the current findings (read once) and answers the slice's first page. */
export const openInventoryView = async (
  metrics: readonly InventoryMetricRow[],
  providers: readonly ProviderOption[],
  filter: InventoryFilter,
  page: number,
  pageSize: number,
) =>
  pageOf(
    await invoke<WirePage>("open_inventory_view", {
      metrics,
      providers,
      filter,
      page,
      pageSize,
    }),
  );

export const getInventoryViewPage = async (
  view: number,
  filter: InventoryFilter,
  page: number,
  pageSize: number,
) => pageOf(await invoke<WirePage>("get_inventory_view_page", { view, filter, page, pageSize }));

/** The row keys of the whole slice; with `keys`, those of them the slice still holds. */
export const getInventoryViewKeys = (
  view: number,
  filter: InventoryFilter,
  keys?: readonly string[],
) => invoke<string[]>("get_inventory_view_keys", { view, filter, keys });

/** The rows of the slice (only those of `keys`, when given), in stored order. */
export async function getInventoryViewRows(
  view: number,
  filter: InventoryFilter,
  keys?: readonly string[],
): Promise<EnrichedFinding[]> {
  return findingsOfTable(
    await invoke<RowsTable | null>("get_inventory_view_rows", { view, filter, keys }),
  );
}
