// The dashboard's card shapes: explainer column, summary card, snapshot card and its tiles.
import type { LucideIcon } from "lucide-preact";
import type { ComponentChildren } from "preact";

export function Explainer({ title, children }: { title: string; children: ComponentChildren }) {
  return (
    <div>
      <div class="text-xs font-semibold tracking-wider text-slate-500 dark:text-slate-400 uppercase">
        {title}
      </div>
      <p class="mt-1 text-slate-700 dark:text-slate-300">{children}</p>
    </div>
  );
}

export function SummaryCard({
  label,
  hint,
  onClick,
  children,
}: {
  label: string;
  hint?: string;
  onClick: () => void;
  children: ComponentChildren;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      class="rounded-2xl border border-slate-200 bg-white p-5 text-left shadow-sm hover:border-indigo-400 dark:border-slate-800 dark:bg-slate-900"
    >
      <div class="text-xs font-semibold tracking-wider text-slate-500 dark:text-slate-400 uppercase">
        {label}
      </div>
      <div class="mt-2 text-3xl font-bold text-slate-900 tabular-nums dark:text-white">
        {children}
      </div>
      {hint && <div class="mt-1 text-xs text-slate-500 dark:text-slate-400">{hint}</div>}
    </button>
  );
}

export function Tile({ label, value }: { label: string; value: ComponentChildren }) {
  return (
    <div class="rounded-lg bg-slate-50 p-2 dark:bg-slate-800/60">
      <dt class="text-[0.7rem] text-slate-500 dark:text-slate-400">{label}</dt>
      <dd class="truncate font-semibold">{value}</dd>
    </div>
  );
}

export function SnapshotCard({
  title,
  icon: Icon,
  link,
  onClick,
  footer,
  children,
}: {
  title: string;
  icon: LucideIcon;
  link: string;
  onClick: () => void;
  footer: string;
  children: ComponentChildren;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      class="rounded-2xl border border-slate-200 bg-white p-5 text-left shadow-sm hover:border-indigo-400 dark:border-slate-800 dark:bg-slate-900"
    >
      <div class="mb-3 flex items-center justify-between">
        <h3 class="flex items-center gap-1 font-semibold text-slate-900 dark:text-white">
          <Icon size={16} /> {title}
        </h3>
        <span class="text-xs text-indigo-600 dark:text-indigo-400">{link}</span>
      </div>
      <dl class="grid grid-cols-2 gap-2 text-xs">{children}</dl>
      <p class="mt-3 text-xs text-slate-500 dark:text-slate-400">{footer}</p>
    </button>
  );
}
