import { CheckCircle, Clock, Loader2 } from "lucide-preact";
import { statusGroup } from "./feedback";

/** A record's status as its group's badge; a status of no group as its own lower-cased text. */
export function StatusBadge({ status }: { status: string }) {
  const group = statusGroup(status);
  const base = "inline-flex items-center gap-1 rounded-full px-2 py-0.5 text-xs font-semibold";
  if (group === "queued")
    return (
      <span class={`${base} bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-300`}>
        <Clock size={12} /> Queued
      </span>
    );
  if (group === "active")
    return (
      <span class={`${base} bg-blue-100 text-blue-700 dark:bg-blue-500/15 dark:text-blue-300`}>
        <Loader2 size={12} class="animate-spin" /> In Progress
      </span>
    );
  if (group === "released")
    return (
      <span
        class={`${base} bg-emerald-100 text-emerald-700 dark:bg-emerald-500/15 dark:text-emerald-300`}
      >
        <CheckCircle size={12} /> Released
      </span>
    );
  return (
    <span class={`${base} bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300`}>
      {String(status ?? "").toLowerCase()}
    </span>
  );
}
