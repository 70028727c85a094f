import { ShieldCheck } from "lucide-preact";
import { LatestCheckFailures } from "../../components/LatestCheckFailures";
import { PageShell } from "../../components/PageShell";
import { RefreshButton } from "./ExportActions";

/** What the screen shows when the latest scan left no findings. */
export function EmptyResults({ onRefresh }: { onRefresh: () => void }) {
  return (
    <PageShell>
      <div data-screen="ResourcesTable" class="space-y-6">
        <div class="flex items-center justify-between">
          <h1 class="text-2xl font-semibold text-slate-900 dark:text-white">Identified Waste</h1>
          <RefreshButton onClick={onRefresh} />
        </div>
        <LatestCheckFailures />
        <div class="rounded-2xl border border-dashed border-slate-300 p-10 text-center dark:border-slate-700">
          <ShieldCheck size={36} class="mx-auto text-emerald-500" />
          <h2 class="mt-2 font-semibold">No Issues Found</h2>
          <p class="text-sm text-slate-500 dark:text-slate-400">
            Your cloud infrastructure is clean, or you haven't run a scan yet.
          </p>
        </div>
      </div>
    </PageShell>
  );
}
