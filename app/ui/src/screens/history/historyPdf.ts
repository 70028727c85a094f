// The dated audit report of one stored run: summary box, coverage, ESG figures and the findings,
// as a checklist when asked. Every text goes through toPdfText.
import {
  ESG_DISCLAIMER_TEXT,
  ESG_METHODOLOGY_TEXT,
  estimateFindingCo2e,
  formatCo2eKg,
  formatCo2eTonnes,
  summarizeFindingsCo2e,
} from "../../shared/esg";
import {
  drawPdfFooters,
  drawPdfHeader,
  formatReportDateTime,
  loadPdfRuntime,
} from "../../shared/pdfRuntime";
import {
  checkFailuresView,
  unreadAccountsText,
  type CheckFailuresView,
} from "../../shared/checkFailures";
import { toPdfText } from "../../shared/pdfText";
import { failureTableRows } from "../../shared/failureReport";
import { scanTimeMs, type CoverageRow, type ParsedRun } from "./history";

type Rgb = [number, number, number];

export async function buildAuditReportPdf(
  run: ParsedRun,
  coverage: readonly CoverageRow[],
  checklist: boolean,
  money: (usd: number) => string,
  failures: CheckFailuresView = checkFailuresView(run.item.check_failures ?? []),
): Promise<Blob> {
  const { jsPDF, autoTable } = await loadPdfRuntime();
  const doc = new jsPDF({
    orientation: checklist ? "landscape" : "portrait",
    unit: "mm",
    format: "a4",
  });
  const width = doc.internal.pageSize.getWidth();
  const height = doc.internal.pageSize.getHeight();
  const bottom = height - 20;
  const text = (value: unknown) => toPdfText(String(value ?? ""));
  const lastY = () =>
    (doc as unknown as { lastAutoTable?: { finalY: number } }).lastAutoTable?.finalY ?? 0;
  const { findings, accounts } = run;
  const co2e = summarizeFindingsCo2e(findings);
  const savings = findings.reduce((sum, f) => {
    const value = f.estimated_monthly_cost;
    return sum + (typeof value === "number" && Number.isFinite(value) ? value : 0);
  }, 0);

  const headerEnd = drawPdfHeader(doc, {
    title: "Veydrin Audit Report",
    generatedAt: new Date(),
    extraLines: [`Scan Date: ${formatReportDateTime(scanTimeMs(run.item.scanned_at))}`],
  });
  const v = headerEnd + 4;
  doc.setDrawColor(200, 200, 200);
  doc.setFillColor(250, 250, 252);
  doc.roundedRect(14, v, 180, 34, 3, 3, "FD");
  const figure = (label: string, value: string, x: number, colour: Rgb) => {
    doc.setFontSize(10);
    doc.setTextColor(100, 100, 100);
    doc.text(label, x, v + 8);
    doc.setFontSize(16);
    doc.setTextColor(...colour);
    doc.text(text(value), x, v + 18);
  };
  figure("Potential Monthly Savings", money(savings), 20, [0, 150, 0]);
  figure("Issues Found", String(findings.length), 90, [200, 50, 50]);
  figure("Accounts Scanned", String(accounts.length), 150, [40, 40, 40]);
  if (failures.unreadAccounts > 0) {
    doc.setFontSize(8);
    doc.setTextColor(180, 83, 9);
    doc.text(unreadAccountsText(failures.unreadAccounts), 150, v + 24);
  }
  doc.setFontSize(9);
  doc.setTextColor(15, 118, 110);
  doc.text(
    text(
      `Estimated CO2e Reduction: ${formatCo2eKg(co2e.totalMonthlyCo2eKg)} / month (${formatCo2eTonnes(co2e.totalAnnualCo2eKg)} / year)`,
    ),
    20,
    v + 29,
  );

  const common = {
    theme: "grid" as const,
    styles: { fontSize: 9 },
    margin: { left: 14, right: 14, bottom: 18 },
  };
  const title = (label: string, y: number) => {
    doc.setFontSize(14);
    doc.setTextColor(40, 40, 40);
    doc.text(label, 14, y);
  };
  let cursor = v + 50;
  title("1) Scan Coverage", cursor);
  autoTable(doc, {
    ...common,
    startY: cursor + 5,
    head: [["Account"]],
    body: (accounts.length ? accounts : ["No account metadata available"]).map((a) => [text(a)]),
    headStyles: { fillColor: [71, 85, 105] },
  });
  // `after` is where the last thing drawn ends: the last table, unless text was drawn since.
  const section = (label: string, reserve: number, after = Math.max(cursor, lastY())) => {
    let y = after + 12;
    if (y + 7 + reserve > bottom) {
      doc.addPage();
      y = 18;
    }
    title(label, y);
    cursor = y;
    return y + 5;
  };

  autoTable(doc, {
    ...common,
    startY: section("2) Coverage Report", 24),
    head: [["Provider", "Check", "Status"]],
    body: (coverage.length ? coverage : [["N/A", "No checks", "No data"]]).map((row) =>
      row.map(text),
    ),
    headStyles: { fillColor: [99, 102, 241] },
  });

  autoTable(doc, {
    ...common,
    startY: section("3) ESG Impact (Estimated)", 28),
    head: [["Metric", "Value"]],
    body: [
      ["Monthly CO2e Reduction", formatCo2eKg(co2e.totalMonthlyCo2eKg)],
      ["Annual CO2e Reduction", formatCo2eTonnes(co2e.totalAnnualCo2eKg)],
      ["Methodology", ESG_METHODOLOGY_TEXT],
      ["Disclaimer", ESG_DISCLAIMER_TEXT],
    ].map((row) => row.map(text)),
    headStyles: { fillColor: [15, 118, 110] },
    columnStyles: { 0: { cellWidth: 45 }, 1: { cellWidth: Math.max(80, width - 61) } },
  });

  const findingsTitle = checklist ? "4) Detailed Findings Checklist" : "4) Detailed Findings";
  const tableY = section(findingsTitle, findings.length ? 24 : 12);
  if (findings.length === 0 && failures.headline) {
    doc.setFontSize(11);
    doc.setTextColor(180, 83, 9);
    const lines: string[] = doc.splitTextToSize(
      text(`${failures.headline}; no wasted resources were found among the rest.`),
      width - 28,
    );
    doc.text(lines, 14, tableY);
    // The next section starts below the last of these lines.
    cursor += (lines.length - 1) * 5;
  } else if (findings.length === 0) {
    doc.setFontSize(11);
    doc.setTextColor(0, 150, 0);
    doc.text("Clean Bill of Health: No wasted resources detected.", 14, tableY);
  } else {
    const co2eText = (f: (typeof findings)[number]) =>
      formatCo2eKg(estimateFindingCo2e(f).monthlyCo2eKg);
    const details = (f: (typeof findings)[number], n: number) =>
      Array.from(String(f.details ?? ""))
        .slice(0, n)
        .join("");
    if (!checklist) {
      autoTable(doc, {
        ...common,
        startY: tableY,
        styles: { fontSize: 8 },
        head: [["ID", "Provider", "Type", "Details", "Action", "Cost", "CO2e/mo"]],
        body: findings.map((f) =>
          [
            f.id,
            f.provider,
            f.resource_type,
            details(f, 60),
            f.action_type || "n/a",
            money(Number(f.estimated_monthly_cost) || 0),
            co2eText(f),
          ].map(text),
        ),
        headStyles: { fillColor: [79, 70, 229] },
        columnStyles: {
          0: { cellWidth: 32 },
          1: { cellWidth: 18 },
          2: { cellWidth: 22 },
          3: { cellWidth: 46 },
          4: { cellWidth: 18 },
          5: { cellWidth: 20, halign: "right" },
          6: { cellWidth: 24, halign: "right" },
        },
      });
    } else {
      const boxed = { left: 6, top: 1.5, right: 1.5, bottom: 1.5 };
      autoTable(doc, {
        ...common,
        startY: tableY,
        styles: { fontSize: 8 },
        head: [
          [
            "ID",
            "Provider",
            "Type",
            "Details",
            "Cost",
            "CO2e/mo",
            "Recommended",
            "Custom",
            "Notes",
          ],
        ],
        body: findings.map((f) =>
          [
            f.id,
            f.provider,
            f.resource_type,
            details(f, 88),
            money(Number(f.estimated_monthly_cost) || 0),
            co2eText(f),
            "",
            "",
            "",
          ].map(text),
        ),
        headStyles: { fillColor: [79, 70, 229] },
        columnStyles: {
          0: { cellWidth: 40 },
          1: { cellWidth: 18 },
          2: { cellWidth: 22 },
          3: { cellWidth: 58 },
          4: { cellWidth: 16, halign: "right" },
          5: { cellWidth: 20, halign: "right" },
          6: { cellWidth: 36, cellPadding: boxed },
          7: { cellWidth: 16, cellPadding: boxed },
          8: { cellWidth: 43 },
        },
        didDrawCell: (data) => {
          if (data.section !== "body" || (data.column.index !== 6 && data.column.index !== 7))
            return;
          const side = Math.min(2.8, data.cell.height - 2.2);
          const top = data.cell.y + (data.cell.height - side) / 2;
          doc.setDrawColor(120, 120, 120);
          doc.rect(data.cell.x + 1.8, top, side, side);
          if (data.column.index === 6) {
            const action = findings[data.row.index].action_type || "Review";
            doc.setFontSize(8);
            doc.setTextColor(71, 85, 105);
            const [first] = doc.splitTextToSize(text(action), data.cell.width - 7.5) as string[];
            doc.text(first ?? "", data.cell.x + 6, data.cell.y + data.cell.height / 2 + 1);
          }
        },
      });
    }
  }

  // What the run could not check, after everything the report has always held.
  const gaps = failureTableRows(failures);
  if (gaps.length) {
    const gapsY = section(
      "5) Resources Not Checked",
      24,
      findings.length ? Math.max(cursor, lastY()) : cursor,
    );
    doc.setFontSize(9);
    doc.setTextColor(180, 83, 9);
    doc.text(
      text(failures.headline ?? "Local inspections not available on this machine"),
      14,
      gapsY,
    );
    autoTable(doc, {
      ...common,
      startY: gapsY + 3,
      head: [["Provider", "Account", "Check", "Reason"]],
      body: gaps.map((row) => row.map(text)),
      headStyles: { fillColor: [180, 83, 9] },
    });
  }

  drawPdfFooters(doc);
  return doc.output("blob");
}
