import { FileDown, FileText, RefreshCw, X } from "lucide-preact";
import { plainButton, primaryButton } from "../../components/GuidePanel";

interface InventoryActionsProps {
  loading: boolean;
  hasSelection: boolean;
  onRefresh: () => void;
  onCsv: () => void;
  onPdf: () => void;
  onClearSelection: () => void;
}

/** The header's refresh, export and clear-selection buttons. */
export function InventoryActions({
  loading,
  hasSelection,
  onRefresh,
  onCsv,
  onPdf,
  onClearSelection,
}: InventoryActionsProps) {
  return (
    <>
      <button type="button" class={plainButton} onClick={onRefresh} disabled={loading}>
        <RefreshCw size={16} class={loading ? "animate-spin" : ""} /> Refresh
      </button>
      <button type="button" class={plainButton} onClick={onCsv}>
        <FileDown size={16} /> Export CSV
      </button>
      <button type="button" class={primaryButton} onClick={onPdf}>
        <FileText size={16} /> Export PDF
      </button>
      {hasSelection && (
        <button type="button" class={plainButton} onClick={onClearSelection}>
          <X size={16} /> Clear Selection
        </button>
      )}
    </>
  );
}
