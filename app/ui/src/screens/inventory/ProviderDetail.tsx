import type { Ref } from "preact";
import { Pager } from "../results/Pager";
import type { PageView } from "../results/usePage";
import {
  exportColumns,
  providerKeyOf,
  type ExportColumn,
  type InventoryFinding,
  type ProviderRow,
} from "./inventory";

interface ProviderDetailProps {
  sectionRef: Ref<HTMLElement>;
  title: string;
  search: string;
  columns: readonly ExportColumn[];
  /** The page shown, its rows with their keys, and the rows of the slice in all. */
  page: PageView & { rows: readonly { row: InventoryFinding; key: string }[] };
  total: number;
  providers: readonly ProviderRow[];
  selected: ReadonlySet<string>;
  allSelected: boolean;
  /** Select-all's keys are still coming: a row's tick waits for them. */
  busy?: boolean;
  format: (usd: number) => string;
  onSearch: (text: string) => void;
  onToggleColumn: (key: ExportColumn) => void;
  onToggle: (key: string) => void;
  onToggleAll: () => void;
}

/**
 * The findings of the slice: the search, the export columns and one tickable row each, a page of
 * rows at a time (a large inventory's rows are never all in the window).
 */
export function ProviderDetail({
  sectionRef,
  title,
  search,
  columns,
  page,
  total,
  providers,
  selected,
  allSelected,
  busy,
  format,
  onSearch,
  onToggleColumn,
  onToggle,
  onToggleAll,
}: ProviderDetailProps) {
  return (
    <section
      ref={sectionRef}
      class="space-y-4 rounded-2xl border border-slate-200 bg-white p-5 dark:border-slate-800 dark:bg-slate-900"
    >
      <div>
        <h2 class="font-semibold text-slate-900 dark:text-white">Provider Detail: {title}</h2>
        <p class="text-sm text-slate-500 dark:text-slate-400">
          Upper and lower tables both support multi-select. Export uses selected findings first.
        </p>
      </div>
      <input
        type="search"
        value={search}
        onInput={(event) => onSearch((event.target as HTMLInputElement).value)}
        placeholder="Search resource ID, type, details..."
        class="w-full rounded-lg border border-slate-300 bg-white px-3 py-2 text-sm dark:border-slate-700 dark:bg-slate-950"
      />
      <fieldset class="flex flex-wrap items-center gap-3 text-sm">
        <legend class="mb-1 text-xs font-semibold tracking-wider text-slate-500 dark:text-slate-400 uppercase">
          Export Columns
        </legend>
        {exportColumns.map(([key, label]) => (
          <label key={key} class="inline-flex items-center gap-1">
            <input
              type="checkbox"
              checked={columns.includes(key)}
              onChange={() => onToggleColumn(key)}
            />
            {label}
          </label>
        ))}
      </fieldset>
      <Pager label="Detail pages" page={page} total={total} />
      <div class="overflow-x-auto">
        <table
          class="w-full text-sm"
          data-testid="detail-table"
          aria-busy={busy ? "true" : "false"}
        >
          <thead class="text-left text-xs text-slate-500 dark:text-slate-400 uppercase">
            <tr>
              <th class="px-3 py-2">
                <input
                  type="checkbox"
                  title="Select all findings"
                  aria-label="Select all findings"
                  checked={allSelected}
                  onChange={onToggleAll}
                />
              </th>
              <th class="px-3 py-2">Provider</th>
              <th class="px-3 py-2">Region</th>
              <th class="px-3 py-2">Type</th>
              <th class="px-3 py-2">Resource ID</th>
              <th class="px-3 py-2">Potential Waste</th>
              <th class="px-3 py-2">Suggested Action</th>
              <th class="px-3 py-2">Details</th>
            </tr>
          </thead>
          <tbody>
            {total === 0 ? (
              <tr>
                <td colSpan={8} class="px-3 py-6 text-center text-slate-500 dark:text-slate-400">
                  No detailed rows for current selection.
                </td>
              </tr>
            ) : (
              page.rows.map(({ row, key }) => {
                const isSelected = selected.has(key);
                return (
                  <tr
                    key={key}
                    data-detail-id={row.id}
                    onClick={() => onToggle(key)}
                    class={`cursor-pointer border-t border-slate-100 dark:border-slate-800 ${isSelected ? "bg-indigo-50 dark:bg-indigo-500/10" : ""}`}
                  >
                    <td class="px-3 py-2" onClick={(event) => event.stopPropagation()}>
                      <input
                        type="checkbox"
                        aria-label={`Select ${row.id}`}
                        checked={isSelected}
                        disabled={busy}
                        onChange={() => onToggle(key)}
                      />
                    </td>
                    <td class="px-3 py-2">
                      {providers.find((p) => p.providerKey === providerKeyOf(row.provider))
                        ?.providerLabel ?? row.provider}
                    </td>
                    <td class="px-3 py-2">{row.region}</td>
                    <td class="px-3 py-2">{row.resource_type}</td>
                    <td class="px-3 py-2 font-mono text-xs [overflow-wrap:anywhere]">{row.id}</td>
                    <td class="px-3 py-2 tabular-nums">
                      {format(row.estimated_monthly_cost ?? 0)}
                    </td>
                    <td class="px-3 py-2">{row.action_type || "Review"}</td>
                    <td class="px-3 py-2 text-slate-600 [overflow-wrap:anywhere] dark:text-slate-300">
                      {row.details}
                    </td>
                  </tr>
                );
              })
            )}
          </tbody>
        </table>
      </div>
    </section>
  );
}
