import { formatCount, formatRatio, type ProviderRow, type SortKey } from "./inventory";

const sortHeaders: readonly [SortKey, string][] = [
  ["provider", "Provider"],
  ["resourceCount", "Resources"],
  ["estimatedCost", "Estimated Spend"],
  ["wasteCount", "Potential Waste Count"],
  ["wasteAmount", "Potential Waste Amount"],
  ["quantityRatio", "Quantity Ratio"],
  ["amountRatio", "Amount Ratio"],
];

interface ProviderTableProps {
  loading: boolean;
  rows: readonly ProviderRow[];
  selected: readonly string[];
  allSelected: boolean;
  sortKey: SortKey;
  direction: "asc" | "desc";
  format: (usd: number) => string;
  onSort: (key: SortKey) => void;
  onToggle: (key: string) => void;
  onToggleAll: () => void;
}

/** One row per provider with its figures, sortable by any column; a row click ticks it. */
export function ProviderTable({
  loading,
  rows,
  selected,
  allSelected,
  sortKey,
  direction,
  format,
  onSort,
  onToggle,
  onToggleAll,
}: ProviderTableProps) {
  return (
    <div class="overflow-x-auto rounded-2xl border border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900">
      <table class="w-full text-sm" data-testid="provider-table">
        <thead class="bg-slate-50 text-left text-xs text-slate-500 uppercase dark:bg-slate-800/60">
          <tr>
            <th class="px-3 py-2">
              <input
                type="checkbox"
                title="Select all providers"
                aria-label="Select all providers"
                checked={allSelected}
                onChange={onToggleAll}
              />
            </th>
            {sortHeaders.map(([key, label]) => (
              <th key={key} class="px-3 py-2">
                <button
                  type="button"
                  class="font-semibold uppercase"
                  onClick={() => onSort(key)}
                  aria-sort={
                    key === sortKey ? (direction === "asc" ? "ascending" : "descending") : "none"
                  }
                >
                  {label}
                  {key === sortKey ? (direction === "asc" ? " ▲" : " ▼") : ""}
                </button>
              </th>
            ))}
            <th class="px-3 py-2">Details</th>
          </tr>
        </thead>
        <tbody>
          {loading ? (
            <tr>
              <td colSpan={9} class="px-3 py-6 text-center text-slate-500">
                Loading provider summary...
              </td>
            </tr>
          ) : rows.length === 0 ? (
            <tr>
              <td colSpan={9} class="px-3 py-6 text-center text-slate-500">
                No provider data yet. Run a scan and refresh metrics first.
              </td>
            </tr>
          ) : (
            rows.map((row) => {
              const isSelected = selected.includes(row.providerKey);
              return (
                <tr
                  key={row.providerKey}
                  data-provider={row.providerKey}
                  onClick={() => onToggle(row.providerKey)}
                  class={`cursor-pointer border-t border-slate-100 dark:border-slate-800 ${isSelected ? "bg-indigo-50 dark:bg-indigo-500/10" : "hover:bg-slate-50 dark:hover:bg-slate-800/40"}`}
                >
                  <td class="px-3 py-2" onClick={(event) => event.stopPropagation()}>
                    <input
                      type="checkbox"
                      aria-label={`Select ${row.providerLabel}`}
                      checked={isSelected}
                      onChange={() => onToggle(row.providerKey)}
                    />
                  </td>
                  <td class="px-3 py-2 font-medium">{row.providerLabel}</td>
                  <td class="px-3 py-2 tabular-nums">{formatCount(row.resourceCount)}</td>
                  <td class="px-3 py-2 tabular-nums">{format(row.estimatedCost)}</td>
                  <td class="px-3 py-2 tabular-nums">{formatCount(row.wasteCount)}</td>
                  <td class="px-3 py-2 tabular-nums">{format(row.wasteAmount)}</td>
                  <td class="px-3 py-2 tabular-nums">{formatRatio(row.quantityRatio)}</td>
                  <td class="px-3 py-2 tabular-nums">{formatRatio(row.amountRatio)}</td>
                  <td class="px-3 py-2 text-indigo-600">View</td>
                </tr>
              );
            })
          )}
        </tbody>
      </table>
    </div>
  );
}
