import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import {
  accountConcentration,
  detailRowKey,
  detailRows,
  providerRows,
  scopeTitle,
  sortProviderRows,
  type InventoryFinding,
  type InventoryMetric,
  type SortKey,
} from "./inventory";

const without = (keys: string[], key: string) =>
  keys.includes(key) ? keys.filter((k) => k !== key) : [...keys, key];

/**
 * What the user narrows the inventory to: the provider rows in their sort order, the providers
 * and detail rows ticked, the account card chosen and the search, with the slice they give.
 */
export function useInventorySlice(
  metrics: readonly InventoryMetric[],
  findings: readonly InventoryFinding[],
) {
  const [sortKey, setSortKey] = useState<SortKey>("wasteAmount");
  const [direction, setDirection] = useState<"asc" | "desc">("desc");
  const [selectedProviders, setSelectedProviders] = useState<string[]>([]);
  const [selectedDetails, setSelectedDetails] = useState<string[]>([]);
  const [accountFilter, setAccountFilter] = useState("");
  const [search, setSearch] = useState("");
  const detailSection = useRef<HTMLElement>(null);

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

  const scrollToDetails = () =>
    detailSection.current?.scrollIntoView?.({ behavior: "smooth", block: "start" });

  /** The ticked detail rows, else every row of the slice. */
  const exportRows = () => {
    const chosen = new Set(selectedDetails);
    const rows = keyed.filter((entry) => chosen.has(entry.key)).map((entry) => entry.row);
    return rows.length ? rows : details;
  };
  const sortBy = (key: SortKey) => {
    if (key === sortKey) setDirection((d) => (d === "asc" ? "desc" : "asc"));
    else {
      setSortKey(key);
      setDirection("desc");
    }
  };
  const toggleProvider = (key: string) => {
    setSelectedProviders((keys) => without(keys, key));
    setSelectedDetails([]);
    scrollToDetails();
  };
  const allProvidersSelected =
    providers.length > 0 && providers.every((row) => selectedProviders.includes(row.providerKey));
  const toggleAllProviders = () => {
    setSelectedProviders(allProvidersSelected ? [] : [...allKeys]);
    setSelectedDetails([]);
  };
  const toggleDetail = (key: string) => setSelectedDetails((keys) => without(keys, key));
  const allDetailsSelected =
    keyed.length > 0 && keyed.every((entry) => selectedDetails.includes(entry.key));
  const toggleAllDetails = () =>
    setSelectedDetails(allDetailsSelected ? [] : keyed.map((e) => e.key));
  const chooseAccount = (key: string) => {
    setAccountFilter((current) => (current === key ? "" : key));
    scrollToDetails();
  };
  const clearSelection = () => {
    setSelectedProviders([]);
    setSelectedDetails([]);
  };
  /** A new load starts with nothing ticked and no account chosen. */
  const reset = () => {
    clearSelection();
    setAccountFilter("");
  };

  return {
    providers,
    sorted,
    sortKey,
    direction,
    details,
    keyed,
    accounts,
    selectedProviders,
    selectedDetails,
    accountFilter,
    search,
    setSearch,
    detailSection,
    title: scopeTitle(selectedProviders, providers),
    allProvidersSelected,
    allDetailsSelected,
    hasSelection: selectedProviders.length > 0 || selectedDetails.length > 0,
    exportRows,
    sortBy,
    toggleProvider,
    toggleAllProviders,
    toggleDetail,
    toggleAllDetails,
    chooseAccount,
    clearSelection,
    reset,
  };
}

export type InventorySlice = ReturnType<typeof useInventorySlice>;
