import { errorText } from "../../bridge/ipc";
import { revealExport, saveBlobExport, saveTextExport } from "../../shared/fileExport";
import { useTimedStatus } from "../../shared/useTimedStatus";
import { packFileName, weeklyPackCsv, weeklyPackText, type WeeklyPackInput } from "./weeklyPack";

/** The weekly governance pack: copied as text, or exported as PDF or CSV, with a status line. */
export function useWeeklyPack(pack: WeeklyPackInput | null) {
  const [status, showStatus] = useTimedStatus();

  const copyPack = async () => {
    if (!pack) return;
    try {
      await navigator.clipboard.writeText(weeklyPackText(pack));
      showStatus("Weekly governance pack copied.", 2500);
    } catch {
      showStatus("Copy failed. Please allow clipboard permission.", 2500);
    }
  };
  const exportPdf = async () => {
    if (!pack) return;
    try {
      const { buildWeeklyPackPdf } = await import("./weeklyPackPdf");
      const path = await saveBlobExport(
        await buildWeeklyPackPdf(pack),
        packFileName(pack.stats, "pdf"),
      );
      if (path) await revealExport(path);
      showStatus("Governance PDF exported.", 2500);
    } catch (failure) {
      showStatus(`Governance PDF export failed: ${errorText(failure)}`, 4000);
    }
  };
  const exportCsv = async () => {
    if (!pack) return;
    try {
      const path = await saveTextExport(
        weeklyPackCsv(pack),
        packFileName(pack.stats, "csv"),
        "text/csv;charset=utf-8;",
      );
      if (path) await revealExport(path);
      showStatus("Governance CSV exported.", 2500);
    } catch (failure) {
      showStatus(`Governance CSV export failed: ${errorText(failure)}`, 4000);
    }
  };

  return { status, copyPack, exportPdf, exportCsv };
}
