import { useRef } from "preact/hooks";
import { revealExport, saveTextExport } from "../../../shared/fileExport";
import { secondaryButton, Spinner } from "../controls";
import { importTemplate } from "../importAccounts";
import type { SectionProps } from "../section";
import type { ImportCandidates } from "./useImportCandidates";

/** Saves the JSON or CSV import template and says where it went. */
async function downloadTemplate(kind: "json" | "csv", showMessage: SectionProps["showMessage"]) {
  const { fileName, text } = importTemplate(kind);
  const type = kind === "json" ? "application/json" : "text/csv";
  const label = kind.toUpperCase();
  try {
    // A failed save already fell back to a browser download and resolved with nothing.
    const path = await saveTextExport(text, fileName, type);
    if (path) {
      await revealExport(path);
      showMessage(`${label} template saved and revealed: ${fileName}`);
      return;
    }
  } catch (error) {
    console.warn("Saving the template failed:", error);
  }
  showMessage(`${label} template downloaded: ${fileName}`);
}

interface ImportToolbarProps {
  list: ImportCandidates;
  importing: boolean;
  showMessage: SectionProps["showMessage"];
}

/** Where candidates come from (this machine, a file), the templates, and select or clear all. */
export function ImportToolbar({ list, importing, showMessage }: ImportToolbarProps) {
  const fileInput = useRef<HTMLInputElement>(null);
  const busy = list.discovering || importing;
  const none = list.candidates.length === 0;
  return (
    <div class="flex flex-wrap gap-2">
      <button type="button" class={secondaryButton} disabled={busy} onClick={list.discover}>
        {list.discovering && <Spinner />}
        Discover Local Accounts
      </button>
      <button
        type="button"
        class={secondaryButton}
        disabled={busy}
        onClick={() => fileInput.current?.click()}
      >
        Import JSON / CSV
      </button>
      <button
        type="button"
        class={secondaryButton}
        disabled={busy}
        onClick={() => downloadTemplate("json", showMessage)}
      >
        JSON Template
      </button>
      <button
        type="button"
        class={secondaryButton}
        disabled={busy}
        onClick={() => downloadTemplate("csv", showMessage)}
      >
        CSV Template
      </button>
      <button
        type="button"
        class={secondaryButton}
        disabled={none || importing}
        onClick={() => list.selectAll(true)}
      >
        Select All
      </button>
      <button
        type="button"
        class={secondaryButton}
        disabled={none || importing}
        onClick={() => list.selectAll(false)}
      >
        Clear Selection
      </button>
      <input
        ref={fileInput}
        type="file"
        data-testid="import-file"
        accept=".json,.csv,application/json,text/csv"
        class="hidden"
        onChange={(event) => {
          const input = event.currentTarget as HTMLInputElement;
          const file = input.files?.[0];
          input.value = "";
          if (file) void list.loadFile(file);
        }}
      />
    </div>
  );
}
