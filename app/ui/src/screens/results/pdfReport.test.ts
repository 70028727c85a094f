import { describe, expect, it } from "vitest";
import { buildPdfReport, defaultReportConfig } from "./pdfReport";
import type { EnrichedFinding } from "../../bridge/commands/scan";

// Rows of two lines (the id wraps), enough that some fall across a page break, where the table
// draws a row in two pieces.
const findings: EnrichedFinding[] = Array.from({ length: 120 }, (_, i) => ({
  id: `arn:aws:ec2:us-east-1:123456789012:volume/vol-${String(i).padStart(17, "0")}`,
  provider: "AWS",
  region: "us-east-1",
  resource_type: "EBS Volume",
  estimated_monthly_cost: 10 + i,
  action_type: `A${i}`,
}));

describe("checklist PDF", () => {
  it("draws each finding's recommendation once, also for rows split over two pages", async () => {
    const blob = await buildPdfReport(
      findings,
      defaultReportConfig,
      (usd) => `$${usd}`,
      new Date(),
    );
    const drawn = [...(await blob.text()).matchAll(/\(A(\d+)\) Tj/g)].map((m) => Number(m[1]));
    expect(drawn.sort((a, b) => a - b)).toEqual(findings.map((_, i) => i));
  });
});
