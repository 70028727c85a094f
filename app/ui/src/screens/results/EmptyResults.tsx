import { AlertTriangle, ShieldCheck } from "lucide-preact";
import { CheckFailuresPanel } from "../../components/CheckFailuresSummary";
import { PageShell } from "../../components/PageShell";
import { UnreadScanPanel } from "../../components/UnreadScan";
import {
  useCheckTitles,
  useLatestCheckFailures,
  useUnreadScan,
} from "../../components/useCheckFailures";
import { checkFailuresView } from "../../shared/checkFailures";
import { RefreshButton } from "./ExportActions";

/**
 * What the screen shows when the latest scan left no findings. A newest scan that could read no
 * account says so, with each account's reason; while some resources could not be checked, the
 * panel says so with the records instead of calling anything clean; until the records are read
 * it says nothing about the scan.
 */
export function EmptyResults({ onRefresh }: { onRefresh: () => void }) {
  const failures = useLatestCheckFailures();
  const unread = useUnreadScan();
  const titles = useCheckTitles(failures ?? []);
  const view = checkFailuresView(failures ?? [], titles);
  return (
    <PageShell>
      <div data-screen="ResourcesTable" class="space-y-6">
        <div class="flex items-center justify-between">
          <h1 class="text-2xl font-semibold text-slate-900 dark:text-white">Identified Waste</h1>
          <RefreshButton onClick={onRefresh} />
        </div>
        {unread ? (
          <UnreadScanPanel scan={unread} title="No Account Could Be Read" when />
        ) : (
          failures !== null &&
          unread === null && (
            <>
              <CheckFailuresPanel view={view} listed />
              <div class="rounded-2xl border border-dashed border-slate-300 p-10 text-center dark:border-slate-700">
                {view.headline ? (
                  <>
                    <AlertTriangle size={36} class="mx-auto text-amber-500" aria-hidden="true" />
                    <h2 class="mt-2 font-semibold">No Findings Among Checked Resources</h2>
                    <p class="text-sm text-slate-500 dark:text-slate-400">
                      {view.headline}; no wasted resources were found among the rest.
                    </p>
                  </>
                ) : (
                  <>
                    <ShieldCheck size={36} class="mx-auto text-emerald-500" />
                    <h2 class="mt-2 font-semibold">No Issues Found</h2>
                    <p class="text-sm text-slate-500 dark:text-slate-400">
                      Your cloud infrastructure is clean, or you haven't run a scan yet.
                    </p>
                  </>
                )}
              </div>
            </>
          )
        )}
      </div>
    </PageShell>
  );
}
