import { AlertTriangle, CheckCircle, XCircle } from "lucide-preact";
import { statusFails, statusUnchecked, type CoverageRow } from "./history";

/** The checks of each provider in the run, with the status the run's findings give them. */
export function CoverageReport({
  loading,
  coverage,
}: {
  loading: boolean;
  coverage: readonly CoverageRow[];
}) {
  return (
    <section data-testid="coverage-report">
      <h3 class="font-semibold">Coverage Report</h3>
      {loading ? (
        <p class="text-sm text-slate-500 dark:text-slate-400">Loading coverage checks...</p>
      ) : coverage.length === 0 ? (
        <p class="text-sm text-slate-500 dark:text-slate-400">
          No coverage checks available for this scan record.
        </p>
      ) : (
        <div class="mt-2 grid gap-3 md:grid-cols-2">
          {[...new Set(coverage.map((row) => row[0]))].map((provider) => (
            <div
              key={provider}
              data-coverage-provider={provider}
              class="rounded-xl border border-slate-200 p-3 text-sm dark:border-slate-700"
            >
              <div class="font-semibold">{provider || "Unknown Provider"} Checks</div>
              <ul class="mt-1 space-y-1">
                {coverage
                  .filter((row) => row[0] === provider)
                  .map(([, check, status], i) => {
                    const fails = statusFails(status);
                    const unchecked = statusUnchecked(status);
                    return (
                      <li key={i} class="flex items-center justify-between gap-2">
                        <span>{check || "Unknown Check"}</span>
                        <span
                          class={`inline-flex items-center gap-1 ${fails ? "text-rose-700 dark:text-rose-400" : unchecked ? "text-amber-800 dark:text-amber-300" : "text-emerald-700 dark:text-emerald-400"}`}
                        >
                          {fails ? (
                            <XCircle size={14} />
                          ) : unchecked ? (
                            <AlertTriangle size={14} />
                          ) : (
                            <CheckCircle size={14} />
                          )}
                          {status || "Clean"}
                        </span>
                      </li>
                    );
                  })}
              </ul>
            </div>
          ))}
        </div>
      )}
    </section>
  );
}
