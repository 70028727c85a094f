// A stand-in for the back end's inventory view in the screen's tests: today's functions of
// inventory.ts answer its commands, over the findings the test serves when a view opens.
import type { InventoryFilter } from "../../bridge/commands/inventory";
import {
  accountConcentration,
  detailRowKey,
  detailRows,
  providerRows,
  sumWaste,
  type InventoryFinding,
  type InventoryMetric,
} from "./inventory";

const rowKeys = [
  "id",
  "provider",
  "region",
  "resource_type",
  "details",
  "estimated_monthly_cost",
  "action_type",
  "account_id",
  "account_name",
  "confidence_level",
  "review_priority",
  "lifecycle_status",
  "owner_assigned",
  "is_overdue",
  "was_reopened",
];

/** Records as the rows table the results and inventory commands answer. */
export const rowsTable = (records: readonly object[]) => ({
  keys: rowKeys,
  rows: records.map((record) =>
    rowKeys.map((key) => (record as Record<string, unknown>)[key] ?? null),
  ),
});

interface Args {
  metrics?: InventoryMetric[];
  filter: InventoryFilter;
  page?: number;
  pageSize?: number;
  keys?: string[];
}

/** Answers the inventory view's commands (undefined for any other command). */
export function fakeInventoryView(findings: () => readonly InventoryFinding[]) {
  let view = 0;
  let held: { metrics: InventoryMetric[]; findings: readonly InventoryFinding[] } = {
    metrics: [],
    findings: [],
  };
  const slice = (filter: InventoryFilter) => {
    const providers = providerRows(held.metrics, held.findings);
    const rows = detailRows(
      held.findings,
      providers.map((row) => row.providerKey),
      filter,
    );
    return { providers, rows, keys: rows.map((row, index) => detailRowKey(row, index)) };
  };
  const page = ({ filter, page = 0, pageSize = 100 }: Args) => {
    const { providers, rows, keys } = slice(filter);
    const pages = Math.max(1, Math.ceil(rows.length / pageSize));
    const index = Math.max(0, Math.min(page, pages - 1));
    const first = index * pageSize;
    return {
      view,
      providers,
      count: rows.length,
      waste: sumWaste(rows),
      accounts: accountConcentration(rows).map(({ rows: _rows, ...card }) => card),
      page: index,
      pages,
      first,
      keys: keys.slice(first, first + pageSize),
      rows: rowsTable(rows.slice(first, first + pageSize)),
    };
  };
  return (command: string, args: unknown): unknown => {
    const asked = args as Args;
    switch (command) {
      case "open_inventory_view":
        view += 1;
        held = { metrics: asked.metrics ?? [], findings: findings() };
        return page(asked);
      case "get_inventory_view_page":
        return page(asked);
      case "get_inventory_view_keys": {
        const { keys } = slice(asked.filter);
        return asked.keys ? keys.filter((key) => asked.keys!.includes(key)) : keys;
      }
      case "get_inventory_view_rows": {
        const { rows, keys } = slice(asked.filter);
        const wanted = asked.keys && new Set(asked.keys);
        return rowsTable(wanted ? rows.filter((_, i) => wanted.has(keys[i])) : rows);
      }
      default:
        return undefined;
    }
  };
}
