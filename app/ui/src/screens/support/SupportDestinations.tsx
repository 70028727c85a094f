import { ClipboardList, FileText, MessageSquare } from "lucide-preact";
import type { NavigationId } from "../../shell/navigation";

const destinations: readonly [NavigationId, string, string, preact.ComponentChildren][] = [
  [
    "audit_log",
    "Audit Log",
    "Review who ran scans, triggered cleanups, or changed configuration on this machine.",
    <ClipboardList size={20} />,
  ],
  [
    "system_logs",
    "System Logs",
    "Inspect `vdn.log` for startup failures, proxy problems, update issues, and runtime exits.",
    <FileText size={20} />,
  ],
  [
    "feedback",
    "Feedback",
    "Submit product gaps, workflow friction, and feature requests with local submission history.",
    <MessageSquare size={20} />,
  ],
];

/** The support screens, one card each, opened by a click. */
export function SupportDestinations({ onNavigate }: { onNavigate?: (id: NavigationId) => void }) {
  return (
    <div class="grid gap-4 md:grid-cols-3">
      {destinations.map(([id, title, text, icon]) => (
        <button
          type="button"
          key={id}
          onClick={() => onNavigate?.(id)}
          class="rounded-2xl border border-slate-200 bg-white p-5 text-left hover:border-indigo-400 dark:border-slate-800 dark:bg-slate-900"
        >
          <div class="text-indigo-600 dark:text-indigo-300">{icon}</div>
          <div class="mt-2 font-semibold text-slate-900 dark:text-white">{title}</div>
          <p class="mt-1 text-sm text-slate-500 dark:text-slate-400">{text}</p>
        </button>
      ))}
    </div>
  );
}
