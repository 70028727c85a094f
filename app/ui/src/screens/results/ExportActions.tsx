import { FileDown, FileText, Package, RefreshCw } from "lucide-preact";
import type { Audience } from "./exports";

export const actionButton = "flex items-center gap-1.5 rounded-lg px-3 py-2 text-sm font-semibold";

interface ExportActionsProps {
  audience: Audience;
  sensitive: boolean;
  sensitiveToggle: boolean;
  onAudience: (audience: Audience) => void;
  onToggleSensitive: () => void;
  onPdf: () => void;
  onCsv: () => void;
  onHandoff: () => void;
  /** Nothing can act on the selection yet (its keys are coming, or another action waits). */
  handoffBusy?: boolean;
  /** The pack awaits the selection's rows. */
  handoffWaiting?: boolean;
  onRefresh: () => void;
}

function sensitiveLabel(audience: Audience, toggle: boolean) {
  if (audience === "audit") return "Sensitive: ON (Audit)";
  if (audience === "exec") return "Sensitive: Masked (Exec)";
  return toggle ? "Sensitive: ON" : "Sensitive: Masked";
}

/** The header's buttons: PDF and CSV exports, the audience and its sensitive fields, handoff. */
export function ExportActions(props: ExportActionsProps) {
  return (
    <>
      <button
        type="button"
        onClick={props.onPdf}
        class={`${actionButton} bg-indigo-600 text-white`}
      >
        <FileText size={16} /> PDF Report
      </button>
      <button
        type="button"
        onClick={props.onCsv}
        class={`${actionButton} border border-slate-300 dark:border-slate-700`}
      >
        <FileDown size={16} /> CSV
      </button>
      <select
        aria-label="Audience"
        value={props.audience}
        onChange={(event) => props.onAudience(event.currentTarget.value as Audience)}
        class="rounded-lg border border-slate-300 bg-white px-2 py-2 text-sm dark:border-slate-700 dark:bg-slate-900"
      >
        <option value="exec">Audience: Exec</option>
        <option value="owner">Audience: Owner</option>
        <option value="audit">Audience: Audit</option>
      </select>
      <button
        type="button"
        disabled={props.audience !== "owner"}
        aria-pressed={props.sensitive}
        onClick={props.onToggleSensitive}
        class={`${actionButton} border ${props.sensitive ? "border-amber-400 bg-amber-100 text-amber-800 dark:bg-amber-500/15 dark:text-amber-300" : "border-slate-300 dark:border-slate-700"} disabled:cursor-not-allowed`}
      >
        {sensitiveLabel(props.audience, props.sensitiveToggle)}
      </button>
      <button
        type="button"
        disabled={props.handoffBusy || props.handoffWaiting}
        aria-busy={props.handoffWaiting ? "true" : undefined}
        onClick={props.onHandoff}
        class={`${actionButton} bg-emerald-700 text-white disabled:opacity-50`}
      >
        <Package size={16} /> Create Handoff Pack
      </button>
      <RefreshButton onClick={props.onRefresh} />
    </>
  );
}

export function RefreshButton({ onClick }: { onClick: () => void }) {
  return (
    <button
      type="button"
      aria-label="Refresh"
      onClick={onClick}
      class="rounded-lg border border-slate-300 p-2 dark:border-slate-700"
    >
      <RefreshCw size={16} />
    </button>
  );
}
