import { ClipboardCopy, FileDown, FileText, RefreshCw } from "lucide-preact";
import { buttonBase, plainButton, primaryButton } from "../../components/GuidePanel";
import { governanceWindows } from "./governance";

interface GovernanceActionsProps {
  windowDays: number;
  onWindow: (days: number) => void;
  onRefresh: () => void;
  onCopy: () => void;
  onPdf: () => void;
  onCsv: () => void;
}

/** The header's window choice, refresh and weekly-pack buttons, with the line that explains them. */
export function GovernanceActions({
  windowDays,
  onWindow,
  onRefresh,
  onCopy,
  onPdf,
  onCsv,
}: GovernanceActionsProps) {
  return (
    <div class="flex flex-col items-end gap-2">
      <div class="flex flex-wrap items-center justify-end gap-2">
        {governanceWindows.map((days) => (
          <button
            type="button"
            key={days}
            aria-pressed={windowDays === days}
            onClick={() => onWindow(days)}
            class={`${buttonBase} ${windowDays === days ? "bg-indigo-600 text-white" : "border border-slate-300 text-slate-700 dark:border-slate-700 dark:text-slate-200"}`}
          >
            {days} Days
          </button>
        ))}
        <button type="button" class={plainButton} onClick={onRefresh}>
          <RefreshCw size={16} /> Refresh
        </button>
        <button type="button" class={plainButton} onClick={onCopy}>
          <ClipboardCopy size={16} /> Copy Weekly Pack
        </button>
        <button type="button" class={primaryButton} onClick={onPdf}>
          <FileText size={16} /> PDF Report
        </button>
        <button type="button" class={plainButton} onClick={onCsv}>
          <FileDown size={16} /> CSV
        </button>
      </div>
      <p class="text-right text-xs text-slate-500 dark:text-slate-400">
        Governance summarizes execution quality, owner coverage, and identified savings over the
        selected operating window.
      </p>
    </div>
  );
}
