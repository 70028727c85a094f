import { HistoryTile } from "./HistoryTile";
import {
  formatRunTime,
  signedMoney,
  signedNumber,
  type ParsedRun,
  type ProviderShift,
  type RunDeltas,
} from "./history";

const wasteTone = (value: number) => (value > 0 ? "text-rose-600" : "");

interface RunComparisonProps {
  prior: ParsedRun | null;
  deltas: RunDeltas | null;
  shifts: readonly ProviderShift[];
  format: (usd: number) => string;
}

/** The run against the next older one: the three changes, then the providers that moved most. */
export function RunComparison({ prior, deltas, shifts, format }: RunComparisonProps) {
  return (
    <>
      <section data-testid="comparison">
        <h3 class="font-semibold">Comparison Versus Prior Stored Run</h3>
        <p class="text-xs text-slate-500">
          Quick change summary against the next older scan stored on this machine.
        </p>
        <div class="mt-1 text-xs text-slate-500">
          {prior ? formatRunTime(prior.item.scanned_at) : "No prior run"}
        </div>
        <div class="mt-2 grid gap-3 md:grid-cols-3">
          <HistoryTile label="Potential Waste">
            {deltas ? (
              <span class={wasteTone(deltas.waste)}>{signedMoney(deltas.waste, format)}</span>
            ) : (
              "No prior run"
            )}
          </HistoryTile>
          <HistoryTile label="Findings">
            {deltas ? (
              <span class={wasteTone(deltas.findings)}>{signedNumber(deltas.findings)}</span>
            ) : (
              "No prior run"
            )}
          </HistoryTile>
          <HistoryTile label="Accounts">
            {deltas ? (
              <span class={deltas.accounts > 0 ? "text-indigo-600" : ""}>
                {signedNumber(deltas.accounts)}
              </span>
            ) : (
              "No prior run"
            )}
          </HistoryTile>
        </div>
      </section>
      <section data-testid="provider-shift">
        <h3 class="font-semibold">Provider Shift Summary</h3>
        <p class="text-xs text-slate-500">
          Largest provider-level waste changes versus the previous stored run.
        </p>
        {shifts.length === 0 ? (
          <p class="mt-2 text-sm text-slate-500">No provider comparison is available yet.</p>
        ) : (
          <div class="mt-2 grid gap-3 md:grid-cols-2">
            {shifts.map((shift) => (
              <div
                key={shift.provider}
                class="rounded-xl border border-slate-200 p-3 text-sm dark:border-slate-700"
              >
                <div class="font-semibold">{shift.provider}</div>
                <div class={shift.delta > 0 ? "text-rose-600" : "text-emerald-600"}>
                  {signedMoney(shift.delta, format)}
                </div>
                <div class="text-xs text-slate-500">
                  Current {format(shift.current)} vs prior {format(shift.prior)}
                </div>
              </div>
            ))}
          </div>
        )}
      </section>
    </>
  );
}
