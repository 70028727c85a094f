import { useEffect, useState } from "preact/hooks";
import { discoverImportableCloudAccounts } from "../../../bridge/commands/accounts";
import {
  normalizeImportCandidates,
  parseImportFile,
  type ImportCandidate,
} from "../importAccounts";
import { settingsErrorText } from "../model";
import type { SectionProps } from "../section";
import type { Rename } from "./saveCandidate";

/** What the last load or import reported: its summary line and the rows it could not take. */
export interface ImportReport {
  summary: string;
  invalidRows: string[];
  failures: string[];
  renames: Rename[];
}

const noReport: ImportReport = { summary: "", invalidRows: [], failures: [], renames: [] };

/**
 * The accounts offered for import, found on this machine when the dialog opens or read from a
 * file, with the ones ticked and the report of the last load or import.
 */
export function useImportCandidates(showMessage: SectionProps["showMessage"]) {
  const [candidates, setCandidates] = useState<ImportCandidate[]>([]);
  const [selected, setSelected] = useState<Record<string, boolean>>({});
  const [report, setReport] = useState<ImportReport>(noReport);
  const [discovering, setDiscovering] = useState(false);

  const selectAll = (list: ImportCandidate[], on: boolean) =>
    setSelected(Object.fromEntries(list.map((c) => [c.id, on])));

  const discover = async () => {
    setDiscovering(true);
    try {
      const list = normalizeImportCandidates((await discoverImportableCloudAccounts()) ?? []);
      setCandidates(list);
      setReport(noReport);
      selectAll(list, true);
      showMessage(
        list.length
          ? `Discovered ${list.length} importable account(s).`
          : "No importable accounts found in local env/config.",
      );
    } catch (error) {
      showMessage(`Failed to discover importable accounts: ${settingsErrorText(error)}`, "error");
    } finally {
      setDiscovering(false);
    }
  };

  useEffect(() => {
    void discover();
  }, []);

  const loadFile = async (file: File) => {
    const source = `file:${file.name}`;
    try {
      const parsed = parseImportFile(file.name, file.type, await file.text());
      if (parsed.rows === 0) {
        showMessage(`No rows found in ${file.name}.`, "error");
        setCandidates([]);
        setSelected({});
        setReport({ ...noReport, invalidRows: [`No usable rows found in ${source}`] });
        return;
      }
      setCandidates(parsed.candidates);
      const v = parsed.candidates.length;
      const i = parsed.issues.length;
      setReport({
        ...noReport,
        invalidRows: parsed.issues,
        summary: `Loaded ${v} valid account(s) from ${file.name}. Invalid rows: ${i}.`,
      });
      if (v === 0) {
        setSelected({});
        showMessage(`No valid accounts found in ${file.name}.`, "error");
        return;
      }
      selectAll(parsed.candidates, true);
      if (i > 0) showMessage(`Loaded ${v} valid, ${i} invalid from ${file.name}.`, "error", 9000);
      else showMessage(`Loaded ${v} account(s) from ${file.name}.`, "success", 9000);
    } catch (error) {
      showMessage(`Failed to parse import file: ${settingsErrorText(error)}`, "error");
    }
  };

  return {
    candidates,
    selected,
    toggle: (id: string) => setSelected((s) => ({ ...s, [id]: !s[id] })),
    selectAll: (on: boolean) => selectAll(candidates, on),
    report,
    setReport,
    discovering,
    discover,
    loadFile,
  };
}

export type ImportCandidates = ReturnType<typeof useImportCandidates>;
