import { Loader2, RefreshCw } from "lucide-preact";
import { formatCo2eKg } from "../../shared/esg";
import { formatReportDateTime } from "../../shared/pdfRuntime";
import type { HandoffSummary } from "../../bridge/commands/governance";

interface HandoffPanelProps {
  packages: readonly HandoffSummary[];
  busyId: string | null;
  format: (usd: number) => string;
  onRefresh: () => void;
  onReexport: (id: string) => void;
}

/** The six newest stored handoff packages, each with its re-export button. */
export function HandoffPanel({
  packages,
  busyId,
  format,
  onRefresh,
  onReexport,
}: HandoffPanelProps) {
  return (
    <section
      class="rounded-2xl border border-slate-200 bg-white p-5 dark:border-slate-800 dark:bg-slate-900"
      data-testid="handoff-panel"
    >
      <div class="flex items-start justify-between gap-4">
        <div>
          <h2 class="font-semibold text-slate-900 dark:text-white">Recent Handoff Packages</h2>
          <p class="text-xs text-slate-500">
            Re-open the latest locally stored handoff packages and export fresh copies without
            rebuilding the scope by hand.
          </p>
        </div>
        <button
          type="button"
          onClick={onRefresh}
          class="flex items-center gap-1 rounded-lg border border-slate-300 px-3 py-1.5 text-xs font-semibold dark:border-slate-700"
        >
          <RefreshCw size={14} /> Refresh Packages
        </button>
      </div>
      {packages.length === 0 ? (
        <p class="mt-3 text-sm text-slate-500">
          No saved handoff packages yet. Create one from the current filtered findings to make it
          reusable.
        </p>
      ) : (
        <ul class="mt-3 space-y-2">
          {packages.slice(0, 6).map((item) => (
            <li
              key={item.package_id}
              class="flex items-center justify-between gap-3 rounded-xl border border-slate-200 p-3 text-xs dark:border-slate-700"
            >
              <div class="min-w-0 space-y-1">
                <div class="flex flex-wrap gap-1">
                  <span class="rounded bg-indigo-100 px-1.5 py-0.5 font-semibold text-indigo-700 dark:bg-indigo-500/15 dark:text-indigo-300">
                    {item.scope_type}
                  </span>
                  <span class="rounded bg-slate-100 px-1.5 py-0.5 font-semibold dark:bg-slate-800">
                    {item.audience}
                  </span>
                  {item.include_sensitive_fields && (
                    <span class="rounded bg-amber-100 px-1.5 py-0.5 font-semibold text-amber-800 dark:bg-amber-500/15 dark:text-amber-300">
                      sensitive included
                    </span>
                  )}
                </div>
                <div class="font-mono">{item.package_id}</div>
                <div class="text-slate-500">
                  {item.findings_count} findings, {format(item.identified_savings_monthly)}/mo
                  savings, {formatCo2eKg(item.estimated_co2e_kg_monthly)}/mo CO2e, created{" "}
                  {Number.isFinite(item.created_at)
                    ? formatReportDateTime(item.created_at * 1000)
                    : "-"}
                  .
                </div>
                <div class="truncate text-slate-500">
                  {[
                    item.artifacts.summary_txt,
                    item.artifacts.findings_csv,
                    item.artifacts.manifest_json,
                  ].join(" | ")}
                </div>
              </div>
              <button
                type="button"
                disabled={busyId === item.package_id}
                onClick={() => onReexport(item.package_id)}
                class="flex shrink-0 items-center gap-1 rounded-lg bg-indigo-600 px-3 py-1.5 font-semibold text-white disabled:opacity-50"
              >
                {busyId === item.package_id && <Loader2 size={12} class="animate-spin" />} Re-export
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
