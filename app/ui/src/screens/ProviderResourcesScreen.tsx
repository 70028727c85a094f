import { Database } from "lucide-preact";
import { PageHeader } from "../components/PageHeader";
import { LoadFailed } from "../components/LoadFailed";
import { PageShell } from "../components/PageShell";
import { useCurrency } from "../shared/useCurrency";
import { AccountConcentration } from "./inventory/AccountConcentration";
import { InventoryActions } from "./inventory/InventoryActions";
import { InventoryOverview } from "./inventory/InventoryOverview";
import { ProviderDetail } from "./inventory/ProviderDetail";
import { ProviderTable } from "./inventory/ProviderTable";
import { useInventoryData } from "./inventory/useInventoryData";
import { useInventoryExports } from "./inventory/useInventoryExports";
import { useInventorySlice } from "./inventory/useInventorySlice";

/** The resource inventory: provider rows, the accounts and findings of the chosen slice, exports. */
export default function ProviderResourcesScreen() {
  const { format } = useCurrency();
  const data = useInventoryData(
    () => slice.reset(),
    () => slice.search,
  );
  const slice = useInventorySlice(data);
  const exports = useInventoryExports(slice.exportRows, slice.accountRows, slice.title);

  const { providers, count, accounts, shownProviders, selectedDetails, accountFilter } = slice;
  const providersInScope = shownProviders.length || providers.length;
  const findingsInView = selectedDetails.length || count;
  const activeAccount = accounts.find((group) => group.key === accountFilter);

  return (
    <PageShell maxWidthClassName="max-w-none">
      <div data-screen="ProviderResourcesScreen" class="space-y-6">
        <PageHeader
          title="Resource Inventory"
          subtitle="Provider-level inventory, potential waste, and share breakdown for the latest data set."
          icon={<Database size={22} />}
          actions={
            <InventoryActions
              loading={data.loading}
              hasSelection={slice.hasSelection}
              onRefresh={data.load}
              onCsv={exports.exportCsv}
              onPdf={exports.exportPdf}
              onClearSelection={slice.clearSelection}
            />
          }
        />
        <p class="text-xs text-slate-500 dark:text-slate-400">
          Estimated Spend uses extrapolation from detected findings. Refresh Metrics can trigger
          cloud metrics API calls.
        </p>
        {exports.status && (
          <div
            role="status"
            data-testid="inventory-status"
            class="rounded-xl bg-indigo-50 px-4 py-3 text-sm font-medium text-indigo-800 dark:bg-indigo-500/10 dark:text-indigo-200"
          >
            {exports.status}
          </div>
        )}
        {!data.loading && data.loadError ? (
          <LoadFailed
            message={`Failed to load provider summary: ${data.loadError}`}
            onRetry={data.load}
          />
        ) : (
          <>
            <InventoryOverview
              providersInScope={providersInScope}
              findingsInView={findingsInView}
              detailCount={count}
              detailWaste={slice.waste}
              format={format}
            />
            <AccountConcentration
              accounts={accounts}
              accountFilter={accountFilter}
              format={format}
              onChoose={slice.chooseAccount}
              onExport={exports.exportAccount}
            />

            <p class="text-sm text-slate-600 dark:text-slate-300" data-testid="slice-counts">
              Selected providers: {providersInScope} · Selected findings: {findingsInView} · Account
              rows: {accounts.length}
              {accountFilter &&
                ` · Active account filter: ${activeAccount?.label ?? accountFilter}`}
            </p>

            <ProviderTable
              loading={data.loading}
              rows={slice.sorted}
              selected={slice.selectedProviders}
              allSelected={slice.allProvidersSelected}
              sortKey={slice.sortKey}
              direction={slice.direction}
              format={format}
              onSort={slice.sortBy}
              onToggle={slice.toggleProvider}
              onToggleAll={slice.toggleAllProviders}
            />
            <ProviderDetail
              sectionRef={slice.detailSection}
              title={slice.title}
              search={slice.search}
              columns={exports.columns}
              page={slice.page}
              total={count}
              providers={providers}
              selected={slice.selectedDetailSet}
              allSelected={slice.allDetailsSelected}
              busy={slice.selectingAll}
              format={format}
              onSearch={slice.setSearch}
              onToggleColumn={exports.toggleExportColumn}
              onToggle={slice.toggleDetail}
              onToggleAll={slice.toggleAllDetails}
            />
          </>
        )}
      </div>
    </PageShell>
  );
}
