import { useCallback, useEffect, useState } from "preact/hooks";
import {
  createHandoffPackageRecord,
  getHandoffPackageRecord,
  listHandoffPackageRecords,
  type HandoffSummary,
} from "../../bridge/commands/governance";
import { trackEvent } from "../../bridge/commands/usage";
import { errorText } from "../../bridge/ipc";
import { latestCheckFailures, loadCheckTitles } from "../../components/useCheckFailures";
import { checkFailuresView } from "../../shared/checkFailures";
import { revealExport, saveEncodedExport } from "../../shared/fileExport";
import type { CurrencySettings } from "../../shared/useCurrency";
import { formatReportDateTime } from "../../shared/pdfRuntime";
import type { Notice } from "../../shared/useTimedMessage";
import { useTimedMessage } from "../../shared/useTimedMessage";
import type { EncodedFile } from "./exportJob";
import { exportDate, includesSensitive, type Audience } from "./exports";
import { runInExportWorker, type ScopeSource } from "./exportInWorker";
import type { Explained } from "./explanations";
import type { FindingFilters, Governance } from "./findings";
import { defaultReportConfig, type ReportConfig } from "./pdfReport";
import type { EnrichedFinding } from "../../bridge/commands/scan";

interface Context {
  /** How many findings the list holds. */
  total: number;
  /** The whole list, or the findings that pass the filters in review order, as read when exported. */
  scopeOf: (whole: boolean) => ScopeSource;
  /** The CSV report of them all, written by the back end under this name; its saved path. */
  exportAllCsv: (filename: string, generatedAt: string) => Promise<string>;
  /** How many findings pass the filters. */
  filteredCount: number;
  selected: readonly EnrichedFinding[];
  /** The explanation texts known so far; the rest of a scope's are asked for as it is exported. */
  explained: Explained;
  filters: FindingFilters;
  governance: Governance;
  /** The money formatter's settings, for the export worker's own formatter. */
  currency: CurrencySettings;
  showNotice: (notice: Notice) => void;
}

// The newest scan's failure records as the reports list them, read when a report is made.
async function latestFailuresView() {
  const records = await latestCheckFailures();
  return checkFailuresView(records, await loadCheckTitles(records));
}

const savedPath = (path: string | undefined, label: string) => {
  if (!path) throw new Error(`${label} exported, but no local path was returned.`);
  return revealExport(path);
};

const asFile = (text: string, type: string): EncodedFile => ({
  file: new Blob([text], { type }),
  base64: "",
});

// The three files of a package, their Base64 texts made already or (when empty) here.
async function saveHandoffFiles(
  [summary, csv, manifest]: readonly [EncodedFile, EncodedFile, EncodedFile],
  names: HandoffSummary["artifacts"],
) {
  const save = (file: EncodedFile, name: string) =>
    saveEncodedExport(file.file, file.base64 || null, name);
  const summaryPath = await save(summary, names.summary_txt);
  await save(csv, names.findings_csv);
  await save(manifest, names.manifest_json);
  await savedPath(summaryPath, "CSV");
}

/**
 * The screen's exports: the CSV report, the PDF report and execution plan, and the handoff
 * packages (created from the selection, or from the filtered set when nothing is selected).
 */
export function useExports(context: Context) {
  const { total, scopeOf, filteredCount, selected, explained } = context;
  const { filters, governance, currency, showNotice } = context;
  const [audience, setAudience] = useState<Audience>("owner");
  const [sensitiveToggle, setSensitiveToggle] = useState(false);
  const [reportConfig, setReportConfig] = useState<ReportConfig>(defaultReportConfig);
  const [reportOpen, setReportOpen] = useState(false);
  const [packages, setPackages] = useState<HandoffSummary[]>([]);
  const [reexportId, setReexportId] = useState<string | null>(null);
  const [exportError, showExportError] = useTimedMessage<string>((a, b) => a === b);
  const sensitive = includesSensitive(audience, sensitiveToggle);

  const loadPackages = useCallback(async () => {
    try {
      setPackages((await listHandoffPackageRecords()) ?? []);
    } catch (error) {
      console.warn("Failed to load handoff packages:", error);
    }
  }, []);
  useEffect(() => {
    loadPackages();
  }, []);

  // Written by the back end, a million findings being too many to pass through the page.
  const exportCsv = async () => {
    if (total === 0) return;
    try {
      const now = new Date();
      const path = await context.exportAllCsv(
        `veydrin_report_${exportDate(now)}.csv`,
        formatReportDateTime(now),
      );
      await savedPath(path, "CSV");
    } catch (error) {
      showExportError(`CSV export failed: ${errorText(error)}`);
    }
  };

  // Laid out in the export worker, the scope read in parts: a million findings would hold the
  // page's main thread for many seconds.
  const exportPdf = async (scopeOfPdf: () => ScopeSource, base: "report" | "execution_plan") => {
    try {
      const now = new Date();
      const built = await runInExportWorker(
        {
          kind: "pdf",
          config: reportConfig,
          generatedAt: now.getTime(),
          currency,
          failures: base === "report" ? await latestFailuresView() : undefined,
        },
        scopeOfPdf(),
        explained,
      );
      if (built.kind !== "pdf") throw new Error("The export worker built no PDF.");
      const path = await saveEncodedExport(
        built.pdf.file,
        built.pdf.base64,
        `${base}_${exportDate(now)}.pdf`,
      );
      await savedPath(path, "PDF");
      if (base === "report") setReportOpen(false);
      trackEvent("app_feature_used", {
        feature: "export_pdf",
        filename: base,
        item_count: built.count,
      }).catch(() => {});
    } catch (error) {
      showExportError(`PDF export failed: ${errorText(error)}`);
    }
  };

  // The selection's rows are given: select-all's may come after the render that offered them.
  const createHandoff = async (chosen: readonly EnrichedFinding[]) => {
    const scopeType = chosen.length ? "selected" : "filtered";
    if (chosen.length === 0 && filteredCount === 0) {
      showNotice({ kind: "error", text: "No findings in current scope to hand off." });
      return;
    }
    try {
      // Built in the export worker: the filtered set may be the whole of a large list.
      const built = await runInExportWorker(
        {
          kind: "handoff",
          input: {
            scopeType,
            selectedCount: chosen.length,
            filteredCount,
            filters,
            governance,
            audience,
            includeSensitive: sensitive,
            failures: await latestFailuresView(),
          },
          generatedAt: Date.now(),
          currency,
        },
        chosen.length ? { rows: chosen } : scopeOf(false),
        explained,
      );
      if (built.kind !== "handoff") throw new Error("The export worker built no handoff pack.");
      const { pack } = built;
      const count = built.count;
      const stored = await createHandoffPackageRecord({
        package_id: pack.packageId,
        scope_type: scopeType,
        audience,
        include_sensitive_fields: sensitive,
        findings_count: count,
        identified_savings_monthly: Math.round(pack.savings * 100) / 100,
        estimated_co2e_kg_monthly: Math.round(pack.co2e * 100) / 100,
        summary_filename: pack.summaryFilename,
        findings_filename: pack.findingsFilename,
        manifest_filename: pack.manifestFilename,
        summary_text: pack.summaryText,
        findings_csv: pack.findingsCsv,
        manifest_json: pack.manifestJson,
      });
      await saveHandoffFiles(built.files, {
        summary_txt: pack.summaryFilename,
        findings_csv: pack.findingsFilename,
        manifest_json: pack.manifestFilename,
      });
      loadPackages();
      showNotice({
        kind: "success",
        text: `Handoff pack ${stored.package_id} created for ${count} findings.`,
      });
    } catch (error) {
      showNotice({ kind: "error", text: `Failed to create handoff pack: ${errorText(error)}` });
    }
  };

  const reexport = async (id: string) => {
    setReexportId(id);
    try {
      const detail = await getHandoffPackageRecord(id);
      await saveHandoffFiles(
        [
          asFile(detail.summary_text, "text/plain;charset=utf-8;"),
          asFile(detail.findings_csv, "text/csv;charset=utf-8;"),
          asFile(
            `${JSON.stringify(detail.manifest_json, null, 2)}\n`,
            "application/json;charset=utf-8;",
          ),
        ],
        detail.artifacts,
      );
      showNotice({ kind: "success", text: `Re-exported handoff package ${id}.` });
    } catch (error) {
      showNotice({
        kind: "error",
        text: `Failed to re-export handoff package: ${errorText(error)}`,
      });
    } finally {
      setReexportId(null);
    }
  };

  return {
    audience,
    setAudience,
    sensitive,
    sensitiveToggle,
    toggleSensitive: () => setSensitiveToggle(!sensitiveToggle),
    reportConfig,
    setReportConfig,
    reportOpen,
    openReport: () => setReportOpen(true),
    closeReport: () => setReportOpen(false),
    exportError,
    exportCsv,
    exportReport: () => exportPdf(() => scopeOf(true), "report"),
    exportPlan: () => exportPdf(() => ({ rows: selected }), "execution_plan"),
    packages,
    loadPackages,
    reexportId,
    reexport,
    createHandoff,
  };
}
