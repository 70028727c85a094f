import { useState } from "preact/hooks";
import { settingsErrorText } from "../model";
import type { SectionProps } from "../section";
import { saveCandidate, type Rename } from "./saveCandidate";
import type { ImportCandidates } from "./useImportCandidates";

/** Imports the ticked candidates one by one, then reports what was saved, renamed and refused. */
export function useAccountImport(
  list: ImportCandidates,
  { data, reload, showMessage }: Pick<SectionProps, "data" | "reload" | "showMessage">,
) {
  const [importing, setImporting] = useState(false);

  const importSelected = async () => {
    const chosen = list.candidates.filter((c) => list.selected[c.id]);
    if (chosen.length === 0) {
      showMessage("Select at least one account to import.", "error");
      return;
    }
    setImporting(true);
    const takenAws = new Set(data.awsProfiles.map((p) => p.name.toLowerCase()));
    const takenCloud = new Set(
      data.cloudAccounts.map((a) => `${a.provider}::${a.name}`.toLowerCase()),
    );
    const failures: string[] = [];
    const renames: Rename[] = [];
    let imported = 0;
    for (const candidate of chosen) {
      try {
        const outcome = await saveCandidate(candidate, takenAws, takenCloud);
        if (!outcome.saved) {
          failures.push(outcome.failure);
          continue;
        }
        if (outcome.rename) renames.push(outcome.rename);
        imported += 1;
      } catch (error) {
        failures.push(`${candidate.name} (${settingsErrorText(error)})`);
      }
    }
    await reload();
    const invalidRows = list.report.invalidRows;
    const failed = invalidRows.length + failures.length;
    list.setReport({
      invalidRows,
      failures,
      renames,
      summary: `Imported ${imported} account(s). Failed ${failed} item(s). Renamed ${renames.length} account(s).`,
    });
    if (failed === 0) {
      showMessage(`Imported ${imported} account(s).`);
    } else {
      const items = [...invalidRows, ...failures];
      const more = items.length > 3 ? ` | +${items.length - 3} more` : "";
      showMessage(
        `Imported ${imported}, failed ${failed}: ${items.slice(0, 3).join(" | ")}${more}`,
        "error",
        14000,
      );
    }
    setImporting(false);
  };

  return { importing, importSelected };
}
