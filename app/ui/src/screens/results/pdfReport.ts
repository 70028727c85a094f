// The PDF report and the cleanup plan PDF: one routine, different scope and file name. Every text
// from a cloud or a user goes through toPdfText, so characters the PDF fonts cannot draw show as
// "?" rather than vanish.
import {
  ESG_DISCLAIMER_TEXT,
  ESG_METHODOLOGY_TEXT,
  estimateFindingCo2e,
  formatCo2eKg,
  formatCo2eTonnes,
  summarizeFindingsCo2e,
} from "../../shared/esg";
import { drawPdfFooter, drawPdfHeader, loadPdfRuntime } from "../../shared/pdfRuntime";
import type { CheckFailuresView } from "../../shared/checkFailures";
import { failureTableRows } from "../../shared/failureReport";
import { toPdfText } from "../../shared/pdfText";
import { explanationParts } from "./exports";
import { countByPriority, urgencyOrder } from "./findings";
import type { EnrichedFinding } from "../../bridge/commands/scan";

export interface ReportConfig {
  title: string;
  company: string;
  preparedBy: string;
  checklist: boolean;
}

export const defaultReportConfig: ReportConfig = {
  title: "Veydrin Scan Report",
  company: "",
  preparedBy: "",
  checklist: true,
};

type Rgb = [number, number, number];

const pieceHoldsText = (cells: Record<string, { text: string[] }>) =>
  Object.values(cells).some((cell) => cell.text.some((part) => part !== ""));

/** Builds the PDF of a scope as a Blob. */
export async function buildPdfReport(
  scope: readonly EnrichedFinding[],
  config: ReportConfig,
  formatMoney: (usd: number) => string,
  generatedAt: Date,
  failures?: CheckFailuresView,
): Promise<Blob> {
  const { jsPDF, autoTable } = await loadPdfRuntime();
  const doc = new jsPDF({
    orientation: config.checklist ? "landscape" : "portrait",
    unit: "mm",
    format: "a4",
  });
  const pageWidth = doc.internal.pageSize.getWidth();
  const pageHeight = doc.internal.pageSize.getHeight();
  const extra = [
    config.company.trim() ? `Company: ${config.company}` : null,
    config.preparedBy.trim() ? `Prepared By: ${config.preparedBy}` : null,
  ].map((line) => (line ? toPdfText(line) : line));
  const y = drawPdfHeader(doc, { title: toPdfText(config.title), generatedAt, extraLines: extra });
  const c = y + 7;

  const savings = scope.reduce(
    (sum, f) => sum + (Number.isFinite(f.estimated_monthly_cost) ? f.estimated_monthly_cost : 0),
    0,
  );
  const co2e = summarizeFindingsCo2e(scope);
  const counts = countByPriority(scope);
  const line = (text: string, size: number, colour: Rgb, at: number) => {
    doc.setFontSize(size);
    doc.setTextColor(...colour);
    doc.text(toPdfText(text), 14, at);
  };
  line(`Total Potential Savings: ${formatMoney(savings)} / month`, 14, [0, 150, 0], c);
  line(
    `Estimated CO2e Reduction: ${formatCo2eKg(co2e.totalMonthlyCo2eKg)} / month (${formatCo2eTonnes(co2e.totalAnnualCo2eKg)} / year)`,
    12,
    [15, 118, 110],
    c + 7,
  );
  line(
    `Priority Summary: urgent ${counts.urgent} | high ${counts.high} | medium ${counts.medium} | low ${counts.low}`,
    10,
    [71, 85, 105],
    c + 13,
  );

  let tableStart = c + 24;
  if (scope.length > 0) {
    line("Top Urgent Findings", 11, [15, 23, 42], c + 21);
    const top = urgencyOrder(scope)
      .slice(0, 5)
      .map((f, index) => {
        const priority = String(f.review_priority || "low").toUpperCase();
        const confidence = String(f.confidence_level || "low").toUpperCase();
        return `${index + 1}. [${priority} / ${confidence}] ${f.resource_type} ${f.id} - ${formatMoney(f.estimated_monthly_cost)}/mo`;
      });
    doc.setFontSize(9);
    doc.setTextColor(71, 85, 105);
    const lines: string[] = doc.splitTextToSize(toPdfText(top.join("\n")), pageWidth - 28);
    doc.text(lines, 14, c + 27);
    tableStart = c + 27 + 4 * lines.length + 6;
  }

  const rows = scope.length
    ? scope
    : [
        {
          id: "N/A",
          provider: "N/A",
          region: "N/A",
          resource_type: "N/A",
          estimated_monthly_cost: 0,
          action_type: "Review",
        } as EnrichedFinding,
      ];
  const co2eText = (f: EnrichedFinding) => formatCo2eKg(estimateFindingCo2e(f).monthlyCo2eKg);
  const recommended = (f: EnrichedFinding) =>
    [f.action_type || "Review", ...explanationParts(f)].join(" | ");
  const cell = (value: unknown) => toPdfText(String(value ?? ""));

  const common = {
    startY: tableStart,
    theme: "grid" as const,
    headStyles: { fillColor: [79, 70, 229] as Rgb },
    styles: { fontSize: 8 },
    margin: { left: 14, right: 14, bottom: 18 },
  };
  if (!config.checklist) {
    autoTable(doc, {
      ...common,
      head: [["Provider", "Region", "Type", "ID", "Suggested Action", "Cost", "Est. CO2e/mo"]],
      body: rows.map((f) =>
        [
          f.provider,
          f.region,
          f.resource_type,
          f.id,
          recommended(f),
          formatMoney(f.estimated_monthly_cost),
          co2eText(f),
        ].map(cell),
      ),
    });
  } else {
    // A row split over two pages is drawn as two pieces, and the second comes with no row index,
    // so each body row finds its finding by its own cells.
    const findingOfRow = new Map<unknown, EnrichedFinding>();
    const boxed = new Set<EnrichedFinding>();
    const checklistBody = rows.map((f) => {
      const cells = [
        f.provider,
        f.region,
        f.resource_type,
        f.id,
        formatMoney(f.estimated_monthly_cost),
        co2eText(f),
        "",
        "",
        "",
      ].map(cell);
      findingOfRow.set(cells, f);
      return cells;
    });
    autoTable(doc, {
      ...common,
      head: [
        [
          "Provider",
          "Region",
          "Type",
          "ID",
          "Cost",
          "Est. CO2e/mo",
          "Recommended",
          "Custom",
          "Notes",
        ],
      ],
      body: checklistBody,
      columnStyles: {
        0: { cellWidth: 21 },
        1: { cellWidth: 22 },
        2: { cellWidth: 24 },
        3: { cellWidth: 50 },
        4: { cellWidth: 18, halign: "right" },
        5: { cellWidth: 22, halign: "right" },
        6: { cellWidth: 40, cellPadding: { left: 6, top: 1.5, right: 1.5, bottom: 1.5 } },
        7: { cellWidth: 22, cellPadding: { left: 6, top: 1.5, right: 1.5, bottom: 1.5 } },
        8: { cellWidth: 50, cellPadding: { left: 2.2, top: 1.5, right: 1.5, bottom: 1.5 } },
      },
      didDrawCell: (data) => {
        if (data.section !== "body" || (data.column.index !== 6 && data.column.index !== 7)) return;
        // The boxes and the recommendation go once beside the row's text: on the first piece
        // that holds some of it.
        const finding = findingOfRow.get(data.row.raw);
        if (!finding || boxed.has(finding) || !pieceHoldsText(data.row.cells)) return;
        if (data.column.index === 7) boxed.add(finding);
        const side = Math.min(2.8, data.cell.height - 2.2);
        const top = data.cell.y + (data.cell.height - side) / 2;
        doc.setDrawColor(120, 120, 120);
        doc.rect(data.cell.x + 1.8, top, side, side);
        if (data.column.index === 6) {
          doc.setFontSize(8);
          doc.setTextColor(71, 85, 105);
          const width = data.cell.width - 6 - 1.5;
          const [first] = doc.splitTextToSize(toPdfText(recommended(finding)), width) as string[];
          doc.text(first ?? "", data.cell.x + 6, data.cell.y + data.cell.height / 2 + 1);
        }
      },
    });
  }

  const finalY =
    (doc as unknown as { lastAutoTable?: { finalY: number } }).lastAutoTable?.finalY ?? tableStart;
  doc.setFontSize(9);
  doc.setTextColor(100, 100, 100);
  const notes: string[] = doc.splitTextToSize(
    toPdfText(`${ESG_METHODOLOGY_TEXT} ${ESG_DISCLAIMER_TEXT}`),
    pageWidth - 28,
  );
  let notesY = finalY + 8;
  if (notesY + notes.length * 4 > pageHeight - 16) {
    doc.addPage();
    notesY = 20;
  }
  doc.text(notes, 14, notesY);

  // What the scan could not check, after everything the report has always held.
  const gaps = failures ? failureTableRows(failures) : [];
  if (failures && gaps.length) {
    let gapsY = notesY + notes.length * 4 + 8;
    if (gapsY + 24 > pageHeight - 18) {
      doc.addPage();
      gapsY = 20;
    }
    line("Resources Not Checked", 11, [15, 23, 42], gapsY);
    line(
      failures.headline ?? "Local inspections not available on this machine",
      9,
      [180, 83, 9],
      gapsY + 5,
    );
    autoTable(doc, {
      ...common,
      startY: gapsY + 8,
      head: [["Provider", "Account", "Check", "Reason"]],
      body: gaps.map((row) => row.map(cell)),
      headStyles: { fillColor: [180, 83, 9] as Rgb },
      columnStyles: {},
    });
  }

  const pages = doc.getNumberOfPages();
  for (let page = 1; page <= pages; page += 1) {
    doc.setPage(page);
    drawPdfFooter(doc, pageWidth, pageHeight, page, pages);
  }
  return doc.output("blob");
}
