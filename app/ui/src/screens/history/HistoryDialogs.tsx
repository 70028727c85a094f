import { plainButton, primaryButton } from "../../components/GuidePanel";
import { Modal } from "../../components/Modal";

interface DeleteRunDialogProps {
  isOpen: boolean;
  deleting: boolean;
  error: string;
  onCancel: () => void;
  onDelete: () => void;
}

/** Asks before a stored run is deleted; shows the store's refusal in place. */
export function DeleteRunDialog({
  isOpen,
  deleting,
  error,
  onCancel,
  onDelete,
}: DeleteRunDialogProps) {
  return (
    <Modal
      isOpen={isOpen}
      onClose={() => !deleting && onCancel()}
      title="Delete History Record"
      footer={
        <>
          <button type="button" class={plainButton} disabled={deleting} onClick={onCancel}>
            Cancel
          </button>
          <button
            type="button"
            class={`${primaryButton} bg-rose-600 hover:bg-rose-700`}
            disabled={deleting}
            onClick={onDelete}
          >
            {deleting ? "Deleting..." : "Delete"}
          </button>
        </>
      }
    >
      <p class="text-sm">Delete this history record from local storage? This cannot be undone.</p>
      {error && <p class="mt-2 text-sm text-rose-600">{error}</p>}
    </Modal>
  );
}

interface ExportRunDialogProps {
  isOpen: boolean;
  exporting: boolean;
  checklist: boolean;
  error: string;
  onChecklist: (on: boolean) => void;
  onCancel: () => void;
  onExport: () => void;
}

/** The audit report's one option, the checklist columns, before the PDF is written. */
export function ExportRunDialog({
  isOpen,
  exporting,
  checklist,
  error,
  onChecklist,
  onCancel,
  onExport,
}: ExportRunDialogProps) {
  return (
    <Modal
      isOpen={isOpen}
      onClose={() => !exporting && onCancel()}
      title="Export PDF Options"
      footer={
        <>
          <button type="button" class={plainButton} disabled={exporting} onClick={onCancel}>
            Cancel
          </button>
          <button type="button" class={primaryButton} disabled={exporting} onClick={onExport}>
            {exporting ? "Exporting..." : "Export PDF"}
          </button>
        </>
      }
    >
      <label class="flex items-center gap-2 text-sm">
        <input
          type="checkbox"
          checked={checklist}
          onChange={(event) => onChecklist((event.target as HTMLInputElement).checked)}
        />
        Add checklist columns
      </label>
      {error && <p class="mt-2 text-sm text-rose-600">{error}</p>}
    </Modal>
  );
}
