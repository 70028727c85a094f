// The failure records the screens show, and the titles of the checks they name.
import { useEffect, useState } from "preact/hooks";
import { getProviderRulesConfig } from "../bridge/commands/accounts";
import {
  getLastUnreadScan,
  getLatestScanCheckFailures,
  type CheckFailureRecord,
  type UnreadScan,
} from "../bridge/commands/scan";
import { unreadableRecords, type CheckTitles } from "../shared/checkFailures";
import { resolveProviderKey } from "../shared/cloudProviders";
import { isDemoMode } from "../shell/preferences";

// The rule catalogue does not change while the window is open: each provider is asked once.
const titlesByProvider = new Map<string, Promise<ReadonlyMap<string, string>>>();

function providerTitles(provider: string): Promise<ReadonlyMap<string, string>> {
  let titles = titlesByProvider.get(provider);
  if (!titles) {
    titles = getProviderRulesConfig(provider)
      .then((rules) => new Map((rules ?? []).map((rule) => [String(rule.id), String(rule.name)])))
      .catch(() => {
        // Without the catalogue the check keeps its id; a later call may ask again.
        titlesByProvider.delete(provider);
        return new Map<string, string>();
      });
    titlesByProvider.set(provider, titles);
  }
  return titles;
}

/** The titles of the checks the records name, per provider key. */
export async function loadCheckTitles(
  records: readonly CheckFailureRecord[],
): Promise<CheckTitles> {
  const providers = [...new Set(records.map((record) => resolveProviderKey(record.provider)))];
  const titles = await Promise.all(providers.map(providerTitles));
  return new Map(providers.map((provider, i) => [provider, titles[i]]));
}

/** The check titles for these records, empty until they have loaded. */
export function useCheckTitles(records: readonly CheckFailureRecord[]): CheckTitles {
  const [titles, setTitles] = useState<CheckTitles>(new Map());
  const key = [...new Set(records.map((record) => record.provider))].sort().join(",");
  useEffect(() => {
    if (!key) return;
    let current = true;
    void loadCheckTitles(records).then((loaded) => current && setTitles(loaded));
    return () => {
      current = false;
    };
  }, [key]);
  return titles;
}

/**
 * The records of the newest stored scan; none in demo mode, whose results are simulated. Records
 * that cannot be read stand as one record saying so: a screen must not call the scan complete.
 */
export async function latestCheckFailures(): Promise<CheckFailureRecord[]> {
  if (isDemoMode()) return [];
  try {
    return (await getLatestScanCheckFailures()) ?? [];
  } catch (error) {
    return [unreadableRecords(error)];
  }
}

// What `read` answers, read again whenever `reloadKey` or demo mode changes; undefined until the
// first answer, and an answer that a later read overtook is dropped.
function useReadAgain<T>(read: () => Promise<T>, reloadKey: unknown): T | undefined {
  const [value, setValue] = useState<T | undefined>(undefined);
  const demo = isDemoMode();
  useEffect(() => {
    let current = true;
    void read().then((answer) => current && setValue(() => answer));
    return () => {
      current = false;
    };
  }, [reloadKey, demo]);
  return value;
}

/**
 * The failure records of the newest stored scan, read again whenever `reloadKey` changes; null
 * until the first answer, so that a screen says nothing about the scan before it knows.
 */
export function useLatestCheckFailures(reloadKey?: unknown): CheckFailureRecord[] | null {
  return useReadAgain(latestCheckFailures, reloadKey) ?? null;
}

/**
 * The newest scan that could read none of its accounts, none in demo mode; a record that cannot
 * be read counts as none (the stored scans' records still speak for themselves).
 */
export async function latestUnreadScan(): Promise<UnreadScan | null> {
  if (isDemoMode()) return null;
  try {
    return await getLastUnreadScan();
  } catch (error) {
    console.warn("Failed to read the last scan that could read no account:", error);
    return null;
  }
}

/** That scan, read again whenever `reloadKey` changes; undefined until the first answer. */
export function useUnreadScan(reloadKey?: unknown): UnreadScan | null | undefined {
  return useReadAgain(latestUnreadScan, reloadKey);
}
