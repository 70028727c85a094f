import type { ComponentChildren } from "preact";

/** A small bordered figure with its label, as the run details show them. */
export function HistoryTile({ label, children }: { label: string; children: ComponentChildren }) {
  return (
    <div class="rounded-xl border border-slate-200 p-3 dark:border-slate-700">
      <div class="text-xs font-semibold tracking-wider text-slate-500 uppercase">{label}</div>
      <div class="mt-1 font-semibold tabular-nums">{children}</div>
    </div>
  );
}
