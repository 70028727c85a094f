import { Database, FileDown, FileText, RefreshCw, X } from "lucide-preact";
import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import { errorText } from "../bridge/ipc";
import { getResourceMetrics } from "../bridge/commands/monitor";
import { getEnrichedScanResults } from "../bridge/commands/scan";
import { GuidePanel, plainButton, primaryButton } from "../components/GuidePanel";
import { MetricCard } from "../components/MetricCard";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { revealExport, saveBlobExport, saveTextExport } from "../shared/fileExport";
import { useCurrency } from "../shared/useCurrency";
import { useTimedStatus } from "../shared/useTimedStatus";
import { isDemoMode } from "../shell/preferences";
import {
  accountConcentration,
  detailRowKey,
  detailRows,
  exportColumns,
  exportTable,
  inventoryCsv,
  providerKeyOf,
  providerRows,
  scopeTitle,
  sortProviderRows,
  toggleColumn,
  utcDate,
  type ExportColumn,
  type InventoryFinding,
  type InventoryMetric,
  type SortKey,
} from "./inventory/inventory";

const CSV_TYPE = "text/csv;charset=utf-8;";
const SUCCESS_MS = 2600;
const FAILURE_MS = 3600;

const sortHeaders: readonly [SortKey, string][] = [
  ["provider", "Provider"],
  ["resourceCount", "Resources"],
  ["estimatedCost", "Estimated Spend"],
  ["wasteCount", "Potential Waste Count"],
  ["wasteAmount", "Potential Waste Amount"],
  ["quantityRatio", "Quantity Ratio"],
  ["amountRatio", "Amount Ratio"],
];

const count = (value: number) => value.toLocaleString();
const percent = (ratio: number) => `${(ratio * 100).toFixed(1)}%`;
const sumWaste = (rows: readonly InventoryFinding[]) =>
  rows.reduce((sum, row) => {
    const value = row.estimated_monthly_cost;
    return sum + (typeof value === "number" && Number.isFinite(value) ? value : 0);
  }, 0);

export default function ProviderResourcesScreen() {
  const { format } = useCurrency();
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState("");
  const [metrics, setMetrics] = useState<InventoryMetric[]>([]);
  const [findings, setFindings] = useState<InventoryFinding[]>([]);
  const [sortKey, setSortKey] = useState<SortKey>("wasteAmount");
  const [direction, setDirection] = useState<"asc" | "desc">("desc");
  const [selectedProviders, setSelectedProviders] = useState<string[]>([]);
  const [selectedDetails, setSelectedDetails] = useState<string[]>([]);
  const [accountFilter, setAccountFilter] = useState("");
  const [search, setSearch] = useState("");
  const [columns, setColumns] = useState<ExportColumn[]>(exportColumns.map(([key]) => key));
  const [status, showStatus] = useTimedStatus();
  const detailSection = useRef<HTMLElement>(null);

  const load = useCallback(async () => {
    setLoading(true);
    setLoadError("");
    try {
      const [rows, results] = await Promise.all([
        getResourceMetrics<InventoryMetric>(isDemoMode()),
        getEnrichedScanResults<InventoryFinding>(),
      ]);
      setMetrics(rows ?? []);
      setFindings(results ?? []);
      setSelectedProviders([]);
      setSelectedDetails([]);
      setAccountFilter("");
    } catch (error) {
      setLoadError(errorText(error));
    } finally {
      setLoading(false);
    }
  }, []);
  useEffect(() => {
    load();
  }, [load]);

  const providers = useMemo(() => providerRows(metrics, findings), [metrics, findings]);
  const sorted = useMemo(
    () => sortProviderRows(providers, sortKey, direction),
    [providers, sortKey, direction],
  );
  const allKeys = useMemo(() => providers.map((row) => row.providerKey), [providers]);
  const details = useMemo(
    () =>
      detailRows(findings, allKeys, {
        providers: selectedProviders,
        account: accountFilter,
        search,
      }),
    [findings, allKeys, selectedProviders, accountFilter, search],
  );
  const keyed = useMemo(
    () => details.map((row, index) => ({ row, key: detailRowKey(row, index) })),
    [details],
  );
  // Keys of rows that are gone leave the selections.
  useEffect(() => {
    setSelectedProviders((keys) => {
      const kept = keys.filter((key) => allKeys.includes(key));
      return kept.length === keys.length ? keys : kept;
    });
  }, [allKeys]);
  useEffect(() => {
    const present = new Set(keyed.map((entry) => entry.key));
    setSelectedDetails((keys) => {
      const kept = keys.filter((key) => present.has(key));
      return kept.length === keys.length ? keys : kept;
    });
  }, [keyed]);

  const accounts = useMemo(() => accountConcentration(details), [details]);

  const exportRows = () => {
    const chosen = new Set(selectedDetails);
    const rows = keyed.filter((entry) => chosen.has(entry.key)).map((entry) => entry.row);
    return rows.length ? rows : details;
  };
  const title = scopeTitle(selectedProviders, providers);
  const scrollToDetails = () =>
    detailSection.current?.scrollIntoView?.({ behavior: "smooth", block: "start" });

  const guard = (rows: readonly InventoryFinding[]) => {
    if (rows.length === 0) return "No rows to export.";
    if (columns.length === 0) return "Select at least one export column.";
    return "";
  };
  const exportCsv = async () => {
    const rows = exportRows();
    const refusal = guard(rows);
    if (refusal) return showStatus(refusal, SUCCESS_MS);
    try {
      const path = await saveTextExport(
        inventoryCsv(rows, columns),
        `provider-resources-${utcDate(new Date())}.csv`,
        CSV_TYPE,
      );
      if (path) await revealExport(path);
      showStatus(`CSV exported (${rows.length} rows).`, SUCCESS_MS);
    } catch (error) {
      showStatus(`CSV export failed: ${errorText(error)}`, FAILURE_MS);
    }
  };
  const exportPdf = async () => {
    const rows = exportRows();
    const refusal = guard(rows);
    if (refusal) return showStatus(refusal, SUCCESS_MS);
    try {
      const { buildInventoryPdf } = await import("./inventory/inventoryPdf");
      const { head, body } = exportTable(rows, columns);
      const file = await buildInventoryPdf(
        "Provider Resources Export",
        [`Providers: ${title}`, `Rows: ${rows.length}`],
        head,
        body,
      );
      const path = await saveBlobExport(file, `provider-resources-${utcDate(new Date())}.pdf`);
      if (path) await revealExport(path);
      showStatus(`PDF exported (${rows.length} rows).`, SUCCESS_MS);
    } catch (error) {
      showStatus(`PDF export failed: ${errorText(error)}`, FAILURE_MS);
    }
  };
  // An account card's exports report only success; a failure is left to the console.
  const exportAccount = async (
    key: string,
    rows: readonly InventoryFinding[],
    kind: "csv" | "pdf",
  ) => {
    if (rows.length === 0 || columns.length === 0) return;
    const name = `provider-resources-${key}-${utcDate(new Date())}.${kind}`;
    try {
      let path: string | undefined;
      if (kind === "csv") {
        path = await saveTextExport(inventoryCsv(rows, columns), name, CSV_TYPE);
      } else {
        const { buildInventoryPdf } = await import("./inventory/inventoryPdf");
        const { head, body } = exportTable(rows, columns);
        const file = await buildInventoryPdf(
          `Resource Export: ${key}`,
          [`Rows: ${rows.length}`],
          head,
          body,
        );
        path = await saveBlobExport(file, name);
      }
      if (path) await revealExport(path);
      showStatus(`${kind.toUpperCase()} exported for ${key} (${rows.length} rows).`, SUCCESS_MS);
    } catch (error) {
      console.error("Account export failed:", error);
    }
  };

  const sortBy = (key: SortKey) => {
    if (key === sortKey) setDirection((d) => (d === "asc" ? "desc" : "asc"));
    else {
      setSortKey(key);
      setDirection("desc");
    }
  };
  const toggleProvider = (key: string) => {
    setSelectedProviders((keys) =>
      keys.includes(key) ? keys.filter((k) => k !== key) : [...keys, key],
    );
    setSelectedDetails([]);
    scrollToDetails();
  };
  const allProvidersSelected =
    providers.length > 0 && providers.every((row) => selectedProviders.includes(row.providerKey));
  const allDetailsSelected =
    keyed.length > 0 && keyed.every((entry) => selectedDetails.includes(entry.key));
  const hasSelection = selectedProviders.length > 0 || selectedDetails.length > 0;
  const detailWaste = sumWaste(details);
  const providersInScope = selectedProviders.length || providers.length;
  const findingsInView = selectedDetails.length || details.length;
  const activeAccount = accounts.find((group) => group.key === accountFilter);

  return (
    <PageShell maxWidthClassName="max-w-none">
      <div data-screen="ProviderResourcesScreen" class="space-y-6">
        <PageHeader
          title="Resource Inventory"
          subtitle="Provider-level inventory, potential waste, and share breakdown for the latest data set."
          icon={<Database size={22} />}
          actions={
            <>
              <button type="button" class={plainButton} onClick={load} disabled={loading}>
                <RefreshCw size={16} class={loading ? "animate-spin" : ""} /> Refresh
              </button>
              <button type="button" class={plainButton} onClick={exportCsv}>
                <FileDown size={16} /> Export CSV
              </button>
              <button type="button" class={primaryButton} onClick={exportPdf}>
                <FileText size={16} /> Export PDF
              </button>
              {hasSelection && (
                <button
                  type="button"
                  class={plainButton}
                  onClick={() => {
                    setSelectedProviders([]);
                    setSelectedDetails([]);
                  }}
                >
                  <X size={16} /> Clear Selection
                </button>
              )}
            </>
          }
        />
        <p class="text-xs text-slate-500 dark:text-slate-400">
          Estimated Spend uses extrapolation from detected findings. Refresh Metrics can trigger
          cloud metrics API calls.
        </p>
        {status && (
          <div
            role="status"
            data-testid="inventory-status"
            class="rounded-xl bg-indigo-50 px-4 py-3 text-sm font-medium text-indigo-800 dark:bg-indigo-500/10 dark:text-indigo-200"
          >
            {status}
          </div>
        )}
        {loadError && (
          <div class="rounded-xl bg-rose-50 px-4 py-3 text-sm text-rose-800 dark:bg-rose-500/10 dark:text-rose-300">
            Failed to load provider summary: {loadError}
          </div>
        )}
        <GuidePanel
          columns={[
            [
              "Use This For",
              "Compare provider-level inventory, waste concentration, and share of impact before assigning owners or exporting a subset.",
            ],
            [
              "Current Slice",
              `${providersInScope} providers in scope, ${findingsInView} findings in detail view, potential waste ${format(detailWaste)}/mo.`,
            ],
            [
              "Operator Workflow",
              "Select providers first, narrow the detailed table second, then export only the rows and columns that the responsible owner needs.",
            ],
          ]}
        />
        <div class="grid gap-4 md:grid-cols-3">
          <MetricCard
            label="Providers In Scope"
            value={count(providersInScope)}
            hint="Selected providers, or all providers when no selection is active."
          />
          <MetricCard
            label="Detail Rows"
            value={count(details.length)}
            hint="Visible findings after provider and keyword filtering."
          />
          <MetricCard
            label="Potential Waste"
            value={format(detailWaste)}
            hint="Combined monthly waste amount for the current detail slice."
          />
        </div>

        <section class="rounded-2xl border border-slate-200 bg-white p-5 dark:border-slate-800 dark:bg-slate-900">
          <div class="flex flex-wrap items-center justify-between gap-2">
            <div>
              <h2 class="font-semibold text-slate-900 dark:text-white">Account Concentration</h2>
              <p class="text-sm text-slate-500 dark:text-slate-400">
                Highest-impact accounts inside the current provider slice. Use this before assigning
                owners or exporting an owner-specific packet.
              </p>
            </div>
            <span class="rounded-full bg-slate-100 px-3 py-1 text-xs font-semibold text-slate-600 dark:bg-slate-800 dark:text-slate-300">
              Top 6 Accounts
            </span>
          </div>
          {accounts.length === 0 ? (
            <p class="mt-4 text-sm text-slate-500">
              No account attribution is available for the current slice yet.
            </p>
          ) : (
            <div class="mt-4 grid gap-3 md:grid-cols-3" data-testid="account-cards">
              {accounts.map((group) => (
                <div
                  key={group.key}
                  data-account={group.key}
                  class={`rounded-xl border p-4 ${group.key === accountFilter ? "border-indigo-500 bg-indigo-50 dark:bg-indigo-500/10" : "border-slate-200 dark:border-slate-700"}`}
                >
                  <button
                    type="button"
                    class="w-full text-left"
                    aria-pressed={group.key === accountFilter}
                    onClick={() => {
                      setAccountFilter((current) => (current === group.key ? "" : group.key));
                      scrollToDetails();
                    }}
                  >
                    <div class="truncate font-semibold text-slate-900 dark:text-white">
                      {group.label}
                    </div>
                    <div class="text-lg font-bold text-rose-600">{format(group.waste)}</div>
                    <div class="text-xs text-slate-500">
                      {group.findings} findings across {group.providers} providers
                    </div>
                  </button>
                  <div class="mt-2 flex gap-2">
                    <button
                      type="button"
                      class={plainButton}
                      onClick={() => exportAccount(group.key, group.rows, "csv")}
                    >
                      CSV
                    </button>
                    <button
                      type="button"
                      class={plainButton}
                      onClick={() => exportAccount(group.key, group.rows, "pdf")}
                    >
                      PDF
                    </button>
                  </div>
                </div>
              ))}
            </div>
          )}
        </section>

        <p class="text-sm text-slate-600 dark:text-slate-300" data-testid="slice-counts">
          Selected providers: {selectedProviders.length || providers.length} · Selected findings:{" "}
          {selectedDetails.length || details.length} · Account rows: {accounts.length}
          {accountFilter && ` · Active account filter: ${activeAccount?.label ?? accountFilter}`}
        </p>

        <div class="overflow-x-auto rounded-2xl border border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900">
          <table class="w-full text-sm" data-testid="provider-table">
            <thead class="bg-slate-50 text-left text-xs text-slate-500 uppercase dark:bg-slate-800/60">
              <tr>
                <th class="px-3 py-2">
                  <input
                    type="checkbox"
                    title="Select all providers"
                    aria-label="Select all providers"
                    checked={allProvidersSelected}
                    onChange={() => {
                      setSelectedProviders(allProvidersSelected ? [] : [...allKeys]);
                      setSelectedDetails([]);
                    }}
                  />
                </th>
                {sortHeaders.map(([key, label]) => (
                  <th key={key} class="px-3 py-2">
                    <button
                      type="button"
                      class="font-semibold uppercase"
                      onClick={() => sortBy(key)}
                      aria-sort={
                        key === sortKey
                          ? direction === "asc"
                            ? "ascending"
                            : "descending"
                          : "none"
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
              ) : sorted.length === 0 ? (
                <tr>
                  <td colSpan={9} class="px-3 py-6 text-center text-slate-500">
                    No provider data yet. Run a scan and refresh metrics first.
                  </td>
                </tr>
              ) : (
                sorted.map((row) => {
                  const selected = selectedProviders.includes(row.providerKey);
                  return (
                    <tr
                      key={row.providerKey}
                      data-provider={row.providerKey}
                      onClick={() => toggleProvider(row.providerKey)}
                      class={`cursor-pointer border-t border-slate-100 dark:border-slate-800 ${selected ? "bg-indigo-50 dark:bg-indigo-500/10" : "hover:bg-slate-50 dark:hover:bg-slate-800/40"}`}
                    >
                      <td class="px-3 py-2" onClick={(event) => event.stopPropagation()}>
                        <input
                          type="checkbox"
                          aria-label={`Select ${row.providerLabel}`}
                          checked={selected}
                          onChange={() => toggleProvider(row.providerKey)}
                        />
                      </td>
                      <td class="px-3 py-2 font-medium">{row.providerLabel}</td>
                      <td class="px-3 py-2 tabular-nums">{count(row.resourceCount)}</td>
                      <td class="px-3 py-2 tabular-nums">{format(row.estimatedCost)}</td>
                      <td class="px-3 py-2 tabular-nums">{count(row.wasteCount)}</td>
                      <td class="px-3 py-2 tabular-nums">{format(row.wasteAmount)}</td>
                      <td class="px-3 py-2 tabular-nums">{percent(row.quantityRatio)}</td>
                      <td class="px-3 py-2 tabular-nums">{percent(row.amountRatio)}</td>
                      <td class="px-3 py-2 text-indigo-600">View</td>
                    </tr>
                  );
                })
              )}
            </tbody>
          </table>
        </div>

        <section
          ref={detailSection}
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
            onInput={(event) => setSearch((event.target as HTMLInputElement).value)}
            placeholder="Search resource ID, type, details..."
            class="w-full rounded-lg border border-slate-300 bg-white px-3 py-2 text-sm dark:border-slate-700 dark:bg-slate-950"
          />
          <fieldset class="flex flex-wrap items-center gap-3 text-sm">
            <legend class="mb-1 text-xs font-semibold tracking-wider text-slate-500 uppercase">
              Export Columns
            </legend>
            {exportColumns.map(([key, label]) => (
              <label key={key} class="inline-flex items-center gap-1">
                <input
                  type="checkbox"
                  checked={columns.includes(key)}
                  onChange={() => setColumns((chosen) => toggleColumn(chosen, key))}
                />
                {label}
              </label>
            ))}
          </fieldset>
          <div class="overflow-x-auto">
            <table class="w-full text-sm" data-testid="detail-table">
              <thead class="text-left text-xs text-slate-500 uppercase">
                <tr>
                  <th class="px-3 py-2">
                    <input
                      type="checkbox"
                      title="Select all findings"
                      aria-label="Select all findings"
                      checked={allDetailsSelected}
                      onChange={() =>
                        setSelectedDetails(allDetailsSelected ? [] : keyed.map((e) => e.key))
                      }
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
                {keyed.length === 0 ? (
                  <tr>
                    <td colSpan={8} class="px-3 py-6 text-center text-slate-500">
                      No detailed rows for current selection.
                    </td>
                  </tr>
                ) : (
                  keyed.map(({ row, key }) => {
                    const selected = selectedDetails.includes(key);
                    const toggle = () =>
                      setSelectedDetails((keys) =>
                        keys.includes(key) ? keys.filter((k) => k !== key) : [...keys, key],
                      );
                    return (
                      <tr
                        key={key}
                        data-detail-id={row.id}
                        onClick={toggle}
                        class={`cursor-pointer border-t border-slate-100 dark:border-slate-800 ${selected ? "bg-indigo-50 dark:bg-indigo-500/10" : ""}`}
                      >
                        <td class="px-3 py-2" onClick={(event) => event.stopPropagation()}>
                          <input
                            type="checkbox"
                            aria-label={`Select ${row.id}`}
                            checked={selected}
                            onChange={toggle}
                          />
                        </td>
                        <td class="px-3 py-2">
                          {providers.find((p) => p.providerKey === providerKeyOf(row.provider))
                            ?.providerLabel ?? row.provider}
                        </td>
                        <td class="px-3 py-2">{row.region}</td>
                        <td class="px-3 py-2">{row.resource_type}</td>
                        <td class="px-3 py-2 font-mono text-xs [overflow-wrap:anywhere]">
                          {row.id}
                        </td>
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
      </div>
    </PageShell>
  );
}
