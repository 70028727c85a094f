import { Bot } from "lucide-preact";
import { Tile } from "./cards";
import { worseningSignals } from "./insights";
import { count } from "./useDashboardData";
import type { AnalystSummary } from "../../bridge/commands/analyst";

/** The AI analyst's top concentrations and change signal for the window. */
export function AnalystCard(props: {
  analyst: AnalystSummary | null;
  format: (usd: number) => string;
  onOpen: () => void;
}) {
  const { analyst, format } = props;
  const delta = analyst?.delta_monthly_waste;
  const signals = worseningSignals(analyst);
  return (
    <button
      type="button"
      onClick={props.onOpen}
      class="rounded-2xl border border-slate-200 bg-white p-5 text-left shadow-sm dark:border-slate-800 dark:bg-slate-900"
    >
      <h3 class="flex items-center gap-1 font-semibold text-slate-900 dark:text-white">
        <Bot size={16} /> AI Analyst Snapshot
      </h3>
      <p class="mb-3 text-xs text-slate-500">
        Top local waste concentration and latest change signal for this window.
      </p>
      <dl class="grid grid-cols-2 gap-2 text-xs">
        <Tile label="Top Provider" value={analyst?.providers?.[0]?.label ?? "No data"} />
        <Tile label="Top Account" value={analyst?.accounts?.[0]?.label ?? "No data"} />
        <Tile label="Top Resource Type" value={analyst?.resource_types?.[0]?.label ?? "No data"} />
        <Tile label="Potential Waste" value={format(count(analyst?.total_monthly_waste))} />
        <Tile
          label="Vs Prior Scan"
          value={
            typeof delta !== "number" || Number.isNaN(delta)
              ? "No prior scan"
              : `${delta > 0 ? "+" : ""}${format(delta)}`
          }
        />
      </dl>
      <p class="mt-2 text-xs text-slate-500">
        {analyst?.latest_scan_at
          ? `Latest local summary ${new Date(analyst.latest_scan_at * 1000).toLocaleString()}.`
          : "Run a scan first to populate the AI analyst summary."}
      </p>
      {signals.length > 0 && (
        <div class="mt-2">
          <div class="text-xs font-semibold">Worsening Signals</div>
          <div class="mt-1 flex flex-wrap gap-1">
            {signals.map((signal) => (
              <span
                key={signal}
                class="rounded-full bg-amber-100 px-2 py-0.5 text-xs text-amber-800 dark:bg-amber-500/15 dark:text-amber-300"
              >
                {signal}
              </span>
            ))}
          </div>
        </div>
      )}
    </button>
  );
}
