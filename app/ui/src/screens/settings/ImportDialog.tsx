import { Modal } from "../../components/Modal";
import { ImportCandidatesTable } from "./accountImport/ImportCandidatesTable";
import { ImportReportPanel } from "./accountImport/ImportReportPanel";
import { ImportToolbar } from "./accountImport/ImportToolbar";
import { useAccountImport } from "./accountImport/useAccountImport";
import { useImportCandidates } from "./accountImport/useImportCandidates";
import { primaryButton, secondaryButton, Spinner } from "./controls";
import type { SectionProps } from "./section";

/** The account import: candidates from this machine or a file, ticked, then imported. */
export function ImportDialog(props: SectionProps & { onClose: () => void }) {
  const { onClose, showMessage } = props;
  const list = useImportCandidates(showMessage);
  const { importing, importSelected } = useAccountImport(list, props);

  return (
    <Modal
      isOpen
      onClose={onClose}
      title={
        <span>
          Import Cloud Accounts
          <span class="block text-xs font-normal text-slate-500">
            Discover from local environment/CLI (including AWS SSO), or load from a JSON/CSV file.
          </span>
        </span>
      }
      footer={
        <>
          <button type="button" class={secondaryButton} disabled={importing} onClick={onClose}>
            Cancel
          </button>
          <button
            type="button"
            class={primaryButton}
            disabled={importing || list.candidates.length === 0}
            onClick={importSelected}
          >
            {importing && <Spinner />}
            {importing ? "Importing..." : "Import Selected"}
          </button>
        </>
      }
    >
      <div class="space-y-3 text-sm" data-testid="import-dialog">
        <ImportToolbar list={list} importing={importing} showMessage={showMessage} />
        <div class="rounded-lg bg-slate-100 p-2 text-xs dark:bg-slate-800">
          <b>Duplicate Name Handling</b>: If an imported account name already exists, the app keeps
          the existing account and renames the incoming one with suffixes like -2, -3. After import,
          a full rename mapping list is shown below.
        </div>
        <ImportCandidatesTable list={list} />
        <ImportReportPanel report={list.report} />
        <p class="text-xs text-slate-500">
          AWS imports are saved to local AWS profiles so scan/test behavior stays consistent.
        </p>
      </div>
    </Modal>
  );
}
