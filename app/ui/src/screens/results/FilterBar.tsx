import { CustomSelect } from "../../components/CustomSelect";
import { cloudProviderFilterOptions } from "../../shared/cloudProviders";
import type { FindingFilters } from "./findings";
import type { OrgUnitRecord, OwnerRecord } from "../../bridge/commands/governance";

interface FilterBarProps {
  filters: FindingFilters;
  orgUnits: readonly OrgUnitRecord[];
  owners: readonly OwnerRecord[];
  onChange: (filters: FindingFilters) => void;
}

const field =
  "rounded-lg border border-slate-300 bg-white px-2 py-2 text-sm dark:border-slate-700 dark:bg-slate-900";
const chip =
  "rounded-full bg-indigo-100 px-2.5 py-1 text-xs font-semibold text-indigo-700 dark:bg-indigo-500/15 dark:text-indigo-300";

/** Search, provider, delete-only, org unit and owner filters, and chips for the active ones. */
export function FilterBar({ filters, orgUnits, owners, onChange }: FilterBarProps) {
  const set = (change: Partial<FindingFilters>) => onChange({ ...filters, ...change });
  const ownerName = owners.find((owner) => owner.id === filters.ownerId)?.display_name;
  const orgUnitName = orgUnits.find((unit) => unit.id === filters.orgUnitId)?.name;
  return (
    <>
      <div class="flex flex-wrap items-center gap-3">
        <input
          type="search"
          aria-label="Search"
          value={filters.search}
          placeholder="Search by ID, type or details..."
          onInput={(event) => set({ search: event.currentTarget.value })}
          class="min-w-[16rem] flex-1 rounded-lg border border-slate-300 bg-white px-3 py-2 text-sm dark:border-slate-700 dark:bg-slate-900"
        />
        <span class="text-sm font-medium">Provider:</span>
        <CustomSelect
          className="w-56"
          value={filters.provider}
          onChange={(provider) => set({ provider })}
          options={cloudProviderFilterOptions}
          searchable
          searchPlaceholder="Search provider..."
        />
        <label class="flex items-center gap-2 text-sm">
          <input
            type="checkbox"
            checked={filters.deleteOnly}
            onChange={(event) => set({ deleteOnly: event.currentTarget.checked })}
          />
          Delete candidates only
        </label>
        <select
          aria-label="Org unit"
          value={filters.orgUnitId}
          onChange={(event) => set({ orgUnitId: event.currentTarget.value })}
          class={field}
        >
          <option value="">All org units</option>
          {orgUnits
            .filter((unit) => unit.is_active)
            .sort((a, b) => a.name.localeCompare(b.name))
            .map((unit) => (
              <option key={unit.id} value={unit.id}>
                {unit.name}
              </option>
            ))}
        </select>
        <select
          aria-label="Owner"
          value={filters.ownerId}
          onChange={(event) => set({ ownerId: event.currentTarget.value })}
          class={field}
        >
          <option value="">All owners</option>
          {owners.map((owner) => (
            <option key={owner.id} value={owner.id}>{`${owner.display_name} (${owner.id})`}</option>
          ))}
        </select>
      </div>
      {(filters.accountId || filters.resourceType || filters.deleteOnly) && (
        <div class="flex flex-wrap gap-2">
          {filters.accountId && <span class={chip}>Account Filter: {filters.accountId}</span>}
          {filters.resourceType && <span class={chip}>Resource Type: {filters.resourceType}</span>}
          {filters.deleteOnly && <span class={chip}>Action Filter: DELETE</span>}
        </div>
      )}
      {(filters.orgUnitId || filters.ownerId) && (
        <div class="flex flex-wrap gap-2">
          {filters.orgUnitId && (
            <span class={chip}>Org Filter: {orgUnitName ?? filters.orgUnitId}</span>
          )}
          {filters.ownerId && (
            <span class={chip}>Owner Filter: {ownerName ?? filters.ownerId}</span>
          )}
        </div>
      )}
    </>
  );
}
