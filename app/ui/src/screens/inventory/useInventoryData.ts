import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { errorText } from "../../bridge/ipc";
import { getResourceMetrics } from "../../bridge/commands/monitor";
import {
  openInventoryView,
  type InventoryFilter,
  type InventoryViewPage,
} from "../../bridge/commands/inventory";
import { cloudProviderOptions } from "../../shared/cloudProviders";
import { isDemoMode } from "../../shell/preferences";
import { PAGE_SIZE } from "../results/usePage";
import type { InventoryMetric } from "./inventory";

/** A page of the inventory view with the slice it answers. */
export interface ShownPage {
  filter: InventoryFilter;
  page: number;
  answer: InventoryViewPage;
}

/**
 * The monitor inventory and a view of the latest findings in the back end, opened together when
 * the screen opens and on each refresh: the window holds the slice's page, never every finding.
 * `opened` is the new view's first page under the slice a new load starts with (nothing ticked,
 * no account, the search kept); `onLoaded` runs in the same update (the screen clears its
 * selections there).
 */
export function useInventoryData(onLoaded: () => void, search: () => string) {
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState("");
  const [opened, setOpened] = useState<ShownPage | null>(null);
  const loaded = useRef(onLoaded);
  loaded.current = onLoaded;
  const searched = useRef(search);
  searched.current = search;

  const load = useCallback(async () => {
    setLoading(true);
    setLoadError("");
    try {
      const metrics = (await getResourceMetrics<InventoryMetric>(isDemoMode())) ?? [];
      const filter: InventoryFilter = { providers: [], account: "", search: searched.current() };
      const answer = await openInventoryView(
        metrics.map(({ provider, resource_type, source }) => ({ provider, resource_type, source })),
        cloudProviderOptions,
        filter,
        0,
        PAGE_SIZE,
      );
      setOpened({ filter, page: 0, answer });
      loaded.current();
    } catch (error) {
      setLoadError(errorText(error));
    } finally {
      setLoading(false);
    }
  }, []);
  useEffect(() => {
    load();
  }, [load]);

  return { loading, loadError, opened, load, fail: setLoadError };
}

export type InventoryData = ReturnType<typeof useInventoryData>;
