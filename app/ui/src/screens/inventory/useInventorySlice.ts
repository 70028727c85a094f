import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { errorText } from "../../bridge/ipc";
import {
  getInventoryViewKeys,
  getInventoryViewPage,
  getInventoryViewRows,
  type InventoryAccountCard,
  type InventoryFilter,
  type InventoryProviderRow,
} from "../../bridge/commands/inventory";
import { PAGE_SIZE, type PageView } from "../results/usePage";
import { scopeTitle, sortProviderRows, type InventoryFinding, type SortKey } from "./inventory";
import type { InventoryData, ShownPage } from "./useInventoryData";

const without = (keys: string[], key: string) =>
  keys.includes(key) ? keys.filter((k) => k !== key) : [...keys, key];

const noProviders: readonly InventoryProviderRow[] = [];
const noAccounts: readonly InventoryAccountCard[] = [];

/** Select-all of the slice shown, from its click until the slice's keys come. */
interface SelectingAll {
  view: number;
  of: InventoryFilter;
}

const pageKey = (view: number, filter: InventoryFilter, page: number) =>
  JSON.stringify([view, filter.providers, filter.account, filter.search, page]);

/**
 * What the user narrows the inventory to: the provider rows in their sort order, the providers
 * and detail rows ticked, the account card chosen and the search. The back end's view answers the
 * slice they give a page at a time; what the screen shows of the slice (its title, figures,
 * cards and rows) is that of the page last answered, so that they always agree. Select-all ticks
 * the slice at its click (the box and the rows shown, exports take the slice) while its keys come;
 * a single tick waits for them, and a new slice or view before they come drops the select-all.
 */
export function useInventorySlice(data: InventoryData) {
  const [sortKey, setSortKey] = useState<SortKey>("wasteAmount");
  const [direction, setDirection] = useState<"asc" | "desc">("desc");
  const [selectedProviders, setSelectedProviders] = useState<string[]>([]);
  const [selectedDetails, setSelectedDetails] = useState<string[]>([]);
  const [accountFilter, setAccountFilter] = useState("");
  const [search, setSearch] = useState("");
  const [fetched, setFetched] = useState<ShownPage | null>(null);
  const detailSection = useRef<HTMLElement>(null);
  const selected = useRef(selectedDetails);
  selected.current = selectedDetails;
  const [selectingAll, setSelectingAll] = useState<SelectingAll | null>(null);
  const selecting = useRef(selectingAll);
  selecting.current = selectingAll;

  const filter = useMemo<InventoryFilter>(
    () => ({ providers: selectedProviders, account: accountFilter, search }),
    [selectedProviders, accountFilter, search],
  );
  const filterNow = useRef(filter);
  filterNow.current = filter;
  // A new slice starts on its first page.
  const [paging, setPaging] = useState({ of: filter, index: 0 });
  const pageIndex = paging.of === filter ? paging.index : 0;

  // A new view shows its first page until a page of it is fetched.
  const view = data.opened?.answer.view ?? null;
  const shown = fetched?.answer.view === view ? fetched : data.opened;
  const wanted = view === null ? "" : pageKey(view, filter, pageIndex);
  const showing = shown ? pageKey(shown.answer.view, shown.filter, shown.page) : "";
  useEffect(() => {
    if (view === null || !wanted || wanted === showing) return;
    let current = true;
    const asked = selected.current;
    (async () => {
      try {
        const answer = await getInventoryViewPage(view, filter, pageIndex, PAGE_SIZE);
        // Ticked rows that left the slice leave the selection.
        const kept = asked.length ? await getInventoryViewKeys(view, filter, asked) : [];
        if (!current) return;
        setFetched({ filter, page: pageIndex, answer });
        if (asked.length) {
          const gone = new Set(asked.filter((key) => !kept.includes(key)));
          if (gone.size) setSelectedDetails((keys) => keys.filter((key) => !gone.has(key)));
        }
      } catch (error) {
        if (current) data.fail(errorText(error));
      }
    })();
    return () => {
      current = false;
    };
  }, [wanted]);

  const answer = shown?.answer;
  const providers = answer?.providers ?? noProviders;
  const shownFilter = shown?.filter ?? filter;
  const sorted = useMemo(
    () => sortProviderRows(providers, sortKey, direction),
    [providers, sortKey, direction],
  );
  const allKeys = useMemo(() => providers.map((row) => row.providerKey), [providers]);
  const keyed = useMemo(
    () => (answer ? answer.rows.map((row, index) => ({ row, key: answer.keys[index] })) : []),
    [answer],
  );
  const count = answer?.count ?? 0;
  const page: PageView & { rows: typeof keyed } = {
    index: answer?.page ?? 0,
    pages: answer?.pages ?? 1,
    first: answer?.first ?? 0,
    rows: keyed,
    show: (next: number) =>
      setPaging({ of: filter, index: Math.max(0, Math.min(next, (answer?.pages ?? 1) - 1)) }),
  };
  // Keys of providers that are gone leave the selection.
  useEffect(() => {
    setSelectedProviders((keys) => {
      const kept = keys.filter((key) => allKeys.includes(key));
      return kept.length === keys.length ? keys : kept;
    });
  }, [allKeys]);

  const scrollToDetails = () =>
    detailSection.current?.scrollIntoView?.({ behavior: "smooth", block: "start" });

  /** The ticked detail rows, else every row of the slice. */
  const exportRows = async (): Promise<InventoryFinding[]> => {
    if (view === null) return [];
    const chosen = selected.current.length
      ? await getInventoryViewRows(view, shownFilter, selected.current)
      : [];
    return chosen.length ? chosen : getInventoryViewRows(view, shownFilter);
  };
  /** The rows of one account card of the slice. */
  const accountRows = async (key: string): Promise<InventoryFinding[]> =>
    view === null ? [] : getInventoryViewRows(view, { ...shownFilter, account: key });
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
  // Select-all under way, while the slice it ticked is the one shown.
  const wholeSlice =
    selectingAll !== null &&
    selectingAll.view === view &&
    selectingAll.of === filter &&
    wanted === showing;
  const toggleDetail = (key: string) => {
    if (!wholeSlice) setSelectedDetails((keys) => without(keys, key));
  };
  const selectedDetailSet = useMemo(
    () => new Set(wholeSlice ? keyed.map((entry) => entry.key) : selectedDetails),
    [wholeSlice, wholeSlice && keyed, selectedDetails],
  );
  // The selection holds only keys of the slice, so it covers the slice when it holds as many.
  const allDetailsSelected = count > 0 && (wholeSlice || selectedDetails.length >= count);
  const toggleAllDetails = async () => {
    setSelectingAll(null);
    if (allDetailsSelected) return setSelectedDetails([]);
    if (view === null) return;
    // Ticked at once when the slice asked for is the one shown; else once its keys come.
    const mine = { view, of: filter };
    if (wanted === showing) setSelectingAll(mine);
    try {
      const keys = await getInventoryViewKeys(view, shownFilter);
      if (wanted !== showing) return setSelectedDetails(keys);
      if (selecting.current !== mine) return;
      setSelectingAll(null);
      // Keys of a slice the user has since left select nothing.
      if (filterNow.current === mine.of) setSelectedDetails(keys);
    } catch (error) {
      if (selecting.current === mine) setSelectingAll(null);
      data.fail(errorText(error));
    }
  };
  const chooseAccount = (key: string) => {
    setAccountFilter((current) => (current === key ? "" : key));
    scrollToDetails();
  };
  const clearSelection = () => {
    setSelectingAll(null);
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
    count,
    waste: answer?.waste ?? 0,
    page,
    keyed,
    accounts: answer?.accounts ?? noAccounts,
    selectedProviders,
    shownProviders: shownFilter.providers,
    selectedDetails,
    selectedDetailSet,
    accountFilter: shownFilter.account,
    search,
    setSearch,
    detailSection,
    title: scopeTitle(shownFilter.providers, providers),
    allProvidersSelected,
    allDetailsSelected,
    hasSelection: selectedProviders.length > 0 || selectedDetails.length > 0 || wholeSlice,
    /** Select-all's keys are still coming. */
    selectingAll: wholeSlice,
    exportRows,
    accountRows,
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
