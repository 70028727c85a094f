import type { ComponentChildren } from "preact";

interface MetricCardProps {
  label: ComponentChildren;
  value: ComponentChildren;
  hint?: ComponentChildren;
  icon?: ComponentChildren;
}

/** A card with one key figure. */
export function MetricCard({ label, value, hint, icon }: MetricCardProps) {
  return (
    <div class="relative rounded-2xl border border-slate-200 bg-white p-5 shadow-sm dark:border-slate-800 dark:bg-slate-900">
      {icon && (
        <div class="absolute top-4 right-4 flex size-9 items-center justify-center rounded-lg bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300">
          {icon}
        </div>
      )}
      <div class="text-xs font-semibold tracking-wider text-slate-500 uppercase dark:text-slate-400">
        {label}
      </div>
      <div class="mt-2 text-3xl font-bold text-slate-900 tabular-nums dark:text-white">{value}</div>
      {hint && <div class="mt-1 text-xs text-slate-500 dark:text-slate-400">{hint}</div>}
    </div>
  );
}

export default MetricCard;
