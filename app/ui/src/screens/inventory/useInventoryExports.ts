import { useState } from "preact/hooks";
import { errorText } from "../../bridge/ipc";
import { revealExport, saveBlobExport, saveTextExport } from "../../shared/fileExport";
import { useTimedStatus } from "../../shared/useTimedStatus";
import {
  exportColumns,
  exportTable,
  inventoryCsv,
  toggleColumn,
  utcDate,
  type ExportColumn,
  type InventoryFinding,
} from "./inventory";

const CSV_TYPE = "text/csv;charset=utf-8;";
const SUCCESS_MS = 2600;
const FAILURE_MS = 3600;

async function inventoryPdf(
  title: string,
  lines: string[],
  rows: readonly InventoryFinding[],
  columns: readonly ExportColumn[],
) {
  const { buildInventoryPdf } = await import("./inventoryPdf");
  const { head, body } = exportTable(rows, columns);
  return buildInventoryPdf(title, lines, head, body);
}

/**
 * The inventory's CSV and PDF exports of the slice (or of one account card's rows), the columns
 * they carry and the status line that reports them.
 */
export function useInventoryExports(
  exportRows: () => Promise<InventoryFinding[]>,
  accountRows: (key: string) => Promise<InventoryFinding[]>,
  title: string,
) {
  const [columns, setColumns] = useState<ExportColumn[]>(exportColumns.map(([key]) => key));
  const [status, showStatus] = useTimedStatus();

  const guard = (rows: readonly InventoryFinding[]) => {
    if (rows.length === 0) return "No rows to export.";
    if (columns.length === 0) return "Select at least one export column.";
    return "";
  };
  const exportCsv = async () => {
    let rows: InventoryFinding[];
    try {
      rows = await exportRows();
    } catch (error) {
      return showStatus(`CSV export failed: ${errorText(error)}`, FAILURE_MS);
    }
    const refusal = guard(rows);
    if (refusal) return showStatus(refusal, SUCCESS_MS);
    try {
      const path = await saveTextExport(
        inventoryCsv(rows, columns),
        `provider-resources-${utcDate(new Date())}.csv`,
        CSV_TYPE,
      );
      if (path) await revealExport(path);
      showStatus(`CSV exported (${rows.length} rows).`, SUCCESS_MS);
    } catch (error) {
      showStatus(`CSV export failed: ${errorText(error)}`, FAILURE_MS);
    }
  };
  const exportPdf = async () => {
    let rows: InventoryFinding[];
    try {
      rows = await exportRows();
    } catch (error) {
      return showStatus(`PDF export failed: ${errorText(error)}`, FAILURE_MS);
    }
    const refusal = guard(rows);
    if (refusal) return showStatus(refusal, SUCCESS_MS);
    try {
      const file = await inventoryPdf(
        "Provider Resources Export",
        [`Providers: ${title}`, `Rows: ${rows.length}`],
        rows,
        columns,
      );
      const path = await saveBlobExport(file, `provider-resources-${utcDate(new Date())}.pdf`);
      if (path) await revealExport(path);
      showStatus(`PDF exported (${rows.length} rows).`, SUCCESS_MS);
    } catch (error) {
      showStatus(`PDF export failed: ${errorText(error)}`, FAILURE_MS);
    }
  };
  // An account card's exports report only success; a failure is left to the console.
  const exportAccount = async (key: string, kind: "csv" | "pdf") => {
    if (columns.length === 0) return;
    const name = `provider-resources-${key}-${utcDate(new Date())}.${kind}`;
    try {
      const rows = await accountRows(key);
      if (rows.length === 0) return;
      let path: string | undefined;
      if (kind === "csv") {
        path = await saveTextExport(inventoryCsv(rows, columns), name, CSV_TYPE);
      } else {
        const file = await inventoryPdf(
          `Resource Export: ${key}`,
          [`Rows: ${rows.length}`],
          rows,
          columns,
        );
        path = await saveBlobExport(file, name);
      }
      if (path) await revealExport(path);
      showStatus(`${kind.toUpperCase()} exported for ${key} (${rows.length} rows).`, SUCCESS_MS);
    } catch (error) {
      console.error("Account export failed:", error);
    }
  };
  const toggleExportColumn = (key: ExportColumn) =>
    setColumns((chosen) => toggleColumn(chosen, key));

  return { columns, toggleExportColumn, status, exportCsv, exportPdf, exportAccount };
}
