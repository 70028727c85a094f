import { useEffect, useRef, useState } from "preact/hooks";
import { deleteScanHistory, type ScanHistoryItem } from "../../bridge/commands/scan";
import { errorText } from "../../bridge/ipc";
import { revealExport, saveBlobExport } from "../../shared/fileExport";
import { loadCheckTitles } from "../../components/useCheckFailures";
import { checkFailuresView } from "../../shared/checkFailures";
import { coverageRows, runDate, type ParsedRun } from "./history";
import { providerChecks } from "./useRunSelection";

const EXPORT_ERROR_MS = 6000;

/** The audit report dialog of one run: the checklist option, the export and its error. */
export function useAuditExport(format: (usd: number) => string) {
  const [exportRun, setExportRun] = useState<ParsedRun | null>(null);
  const [checklist, setChecklist] = useState(true);
  const [exporting, setExporting] = useState(false);
  const [exportError, setExportError] = useState("");
  const errorTimer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(errorTimer.current), []);

  const showExportError = (text: string) => {
    setExportError(text);
    clearTimeout(errorTimer.current);
    errorTimer.current = setTimeout(() => setExportError(""), EXPORT_ERROR_MS);
  };
  const open = (run: ParsedRun) => {
    setChecklist(true);
    setExportRun(run);
  };
  const runExport = async () => {
    if (!exportRun) return;
    setExporting(true);
    try {
      const rows = await coverageRows(
        exportRun.findings,
        exportRun.accounts,
        providerChecks,
        exportRun.item.check_failures,
      );
      const failures = exportRun.item.check_failures ?? [];
      const view = checkFailuresView(failures, await loadCheckTitles(failures));
      const { buildAuditReportPdf } = await import("./historyPdf");
      const file = await buildAuditReportPdf(exportRun, rows, checklist, format, view);
      const path = await saveBlobExport(
        file,
        `audit_report_${runDate(exportRun.item.scanned_at)}.pdf`,
      );
      if (!path) throw new Error("PDF exported, but no local path was returned.");
      await revealExport(path);
      setExportRun(null);
    } catch (error) {
      showExportError(`PDF export failed: ${errorText(error)}`);
    } finally {
      setExporting(false);
    }
  };

  return {
    exportRun,
    checklist,
    setChecklist,
    exporting,
    exportError,
    open,
    cancel: () => setExportRun(null),
    runExport,
  };
}

/** The delete dialog of one stored run; `onDeleted` runs once the store has dropped it. */
export function useRunDelete(onDeleted: (id: number) => void) {
  const [deleteRun, setDeleteRun] = useState<ScanHistoryItem | null>(null);
  const [deleting, setDeleting] = useState(false);
  const [deleteError, setDeleteError] = useState("");

  const ask = (run: ScanHistoryItem) => {
    setDeleteError("");
    setDeleteRun(run);
  };
  const runDelete = async () => {
    if (!deleteRun) return;
    setDeleting(true);
    try {
      await deleteScanHistory(deleteRun.id);
      onDeleted(deleteRun.id);
      setDeleteRun(null);
    } catch (error) {
      setDeleteError(`Failed to delete: ${errorText(error)}`);
    } finally {
      setDeleting(false);
    }
  };

  return { deleteRun, deleting, deleteError, ask, cancel: () => setDeleteRun(null), runDelete };
}
