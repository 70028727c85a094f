import { CircleCheck, Download, Lock, MonitorCheck } from "lucide-preact";

const signals = [
  { label: "Read-only first", icon: Lock },
  { label: "Local scan state", icon: MonitorCheck },
  { label: "PDF/CSV export", icon: Download },
  { label: "Review gates", icon: CircleCheck },
];

export function TopBar() {
  return (
    <header class="vdn-topbar sticky top-0 z-30 flex flex-wrap items-center justify-between gap-3 border-b border-slate-200 bg-white/70 px-8 py-3 backdrop-blur dark:border-slate-800 dark:bg-slate-950/70">
      <div>
        <div class="text-[0.68rem] font-semibold tracking-wider text-slate-500 dark:text-slate-400 uppercase">
          Local workspace
        </div>
        <div class="text-sm text-slate-600 dark:text-slate-300">
          Evidence review, owner handoff, and cleanup planning stay on this machine.
        </div>
      </div>
      <div class="vdn-topbar-signals flex flex-wrap gap-2">
        {signals.map(({ label, icon: Icon }) => (
          <span
            key={label}
            class="inline-flex items-center gap-1.5 rounded-full border border-slate-200 bg-white px-3 py-1 text-xs font-medium text-slate-600 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-300"
          >
            <Icon size={14} />
            {label}
          </span>
        ))}
      </div>
    </header>
  );
}
