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
import { revealExport, saveBlobExport, saveTextExport } from "../../shared/fileExport";
import { formatReportDateTime } from "../../shared/pdfRuntime";
import type { Notice } from "../../shared/useTimedMessage";
import { useTimedMessage } from "../../shared/useTimedMessage";
import { buildHandoffPackage, exportDate, includesSensitive, type Audience } from "./exports";
import { withExplanations, type Explained } from "./explanations";
import type { FindingFilters, Governance } from "./findings";
import { buildPdfReport, defaultReportConfig, type ReportConfig } from "./pdfReport";
import type { EnrichedFinding } from "../../bridge/commands/scan";

interface Context {
  /** How many findings the list holds, and the rows of them all (read when exported). */
  total: number;
  allRows: () => Promise<readonly EnrichedFinding[]>;
  /** The CSV report of them all, written by the back end under this name; its saved path. */
  exportAllCsv: (filename: string, generatedAt: string) => Promise<string>;
  /** How many findings pass the filters, and their rows in review order. */
  filteredCount: number;
  filteredRows: () => Promise<readonly EnrichedFinding[]>;
  selected: readonly EnrichedFinding[];
  /** The explanation texts known so far; the rest of a scope's are asked for as it is exported. */
  explained: Explained;
  filters: FindingFilters;
  governance: Governance;
  format: (usd: number) => string;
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

async function saveHandoffFiles(
  summary: string,
  csv: string,
  manifest: string,
  names: HandoffSummary["artifacts"],
) {
  const summaryPath = await saveTextExport(summary, names.summary_txt, "text/plain;charset=utf-8;");
  await saveTextExport(csv, names.findings_csv, "text/csv;charset=utf-8;");
  await saveTextExport(manifest, names.manifest_json, "application/json;charset=utf-8;");
  await savedPath(summaryPath, "CSV");
}

/**
 * The screen's exports: the CSV report, the PDF report and execution plan, and the handoff
 * packages (created from the selection, or from the filtered set when nothing is selected).
 */
export function useExports(context: Context) {
  const { total, allRows, filteredCount, filteredRows, selected, explained } = context;
  const { filters, governance, format, showNotice } = context;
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

  const exportPdf = async (
    rowsOfScope: () => Promise<readonly EnrichedFinding[]>,
    base: "report" | "execution_plan",
  ) => {
    try {
      const now = new Date();
      const scope = await rowsOfScope();
      const blob = await buildPdfReport(
        await withExplanations(scope, explained),
        reportConfig,
        format,
        now,
        base === "report" ? await latestFailuresView() : undefined,
      );
      const path = await saveBlobExport(blob, `${base}_${exportDate(now)}.pdf`);
      await savedPath(path, "PDF");
      if (base === "report") setReportOpen(false);
      trackEvent("app_feature_used", {
        feature: "export_pdf",
        filename: base,
        item_count: scope.length,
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
      const scope = chosen.length ? chosen : await filteredRows();
      const pack = buildHandoffPackage({
        scope: await withExplanations(scope, explained),
        scopeType,
        selectedCount: chosen.length,
        filteredCount,
        filters,
        governance,
        audience,
        includeSensitive: sensitive,
        generatedAt: new Date(),
        formatMoney: format,
        failures: await latestFailuresView(),
      });
      const stored = await createHandoffPackageRecord({
        package_id: pack.packageId,
        scope_type: scopeType,
        audience,
        include_sensitive_fields: sensitive,
        findings_count: scope.length,
        identified_savings_monthly: Math.round(pack.savings * 100) / 100,
        estimated_co2e_kg_monthly: Math.round(pack.co2e * 100) / 100,
        summary_filename: pack.summaryFilename,
        findings_filename: pack.findingsFilename,
        manifest_filename: pack.manifestFilename,
        summary_text: pack.summaryText,
        findings_csv: pack.findingsCsv,
        manifest_json: pack.manifestJson,
      });
      await saveHandoffFiles(pack.summaryText, pack.findingsCsv, `${pack.manifestJson}\n`, {
        summary_txt: pack.summaryFilename,
        findings_csv: pack.findingsFilename,
        manifest_json: pack.manifestFilename,
      });
      loadPackages();
      showNotice({
        kind: "success",
        text: `Handoff pack ${stored.package_id} created for ${scope.length} findings.`,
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
        detail.summary_text,
        detail.findings_csv,
        `${JSON.stringify(detail.manifest_json, null, 2)}\n`,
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
    exportReport: () => exportPdf(allRows, "report"),
    exportPlan: () => exportPdf(async () => selected, "execution_plan"),
    packages,
    loadPackages,
    reexportId,
    reexport,
    createHandoff,
  };
}
