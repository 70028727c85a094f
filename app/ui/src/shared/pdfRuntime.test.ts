import { describe, expect, it } from "vitest";
import { drawPdfFooter, drawPdfHeader, formatReportDateTime, loadPdfRuntime } from "./pdfRuntime";

// Records the drawing calls that the header and footer make.
function recorder() {
  const calls: { name: string; args: unknown[] }[] = [];
  const doc = new Proxy(
    {},
    {
      get:
        (_target, name: string) =>
        (...args: unknown[]) => {
          calls.push({ name, args });
          return name === "getTextWidth" ? 40 : undefined;
        },
    },
  );
  const texts = () => calls.filter((c) => c.name === "text").map((c) => c.args.slice(0, 3));
  return { doc: doc as Parameters<typeof drawPdfHeader>[0], calls, texts };
}

describe("PDF header and footer", () => {
  const generatedAt = new Date(2025, 2, 7, 9, 5);

  it.each([
    [[], 28],
    [["Scope: all accounts"], 33],
    [["one", "two"], 38],
    [["one", "  ", null, "two"], 38], // blank lines are skipped
  ])("with extra lines %j the header ends at %d", (extraLines, bottom) => {
    const { doc, texts } = recorder();
    expect(drawPdfHeader(doc, { title: "Scan Report", generatedAt, extraLines })).toBe(bottom);
    expect(texts()).toContainEqual(["Generated: 2025-03-07 09:05", 14, 28]);
    expect(texts()).toContainEqual(["Scan Report", 29, 22]);
    expect(texts()).toContainEqual(["VDN", 19.5, 18]);
  });

  it("draws the rule, the linked label and the page number", () => {
    const { doc, calls, texts } = recorder();
    drawPdfFooter(doc, 210, 297, 2, 5);
    expect(calls.find((c) => c.name === "line")?.args).toEqual([14, 284, 196, 284]);
    expect(texts()).toContainEqual(["Page 2/5", 196, 289]);
    const link = calls.find((c) => c.name === "link")?.args;
    expect(link?.slice(0, 4)).toEqual([14, 285, 40, 5]);
  });
});

describe("report date and time", () => {
  it.each([
    [new Date(2025, 2, 7, 9, 5), "2025-03-07 09:05"],
    [new Date(2024, 11, 31, 23, 59, 59), "2024-12-31 23:59"],
    [new Date(2025, 0, 2, 3, 4).getTime(), "2025-01-02 03:04"],
    ["not a date", "-"],
    [Number.NaN, "-"],
    [null, "-"],
    [undefined, "-"],
    ["", "-"],
  ])("%s reads %s", (value, text) => {
    expect(formatReportDateTime(value)).toBe(text);
  });
});

describe("PDF runtime", () => {
  it("loads the writer and its table extension once and lays out a report", async () => {
    const runtime = await loadPdfRuntime();
    expect(await loadPdfRuntime()).toBe(runtime);
    const doc = new runtime.jsPDF({ unit: "mm", format: "a4", orientation: "landscape" });
    const top = drawPdfHeader(doc, { title: "Scan Report", extraLines: ["Findings: 60"] });
    runtime.autoTable(doc, {
      startY: top + 6,
      head: [["Resource", "Monthly cost"]],
      body: Array.from({ length: 60 }, (_, i) => [`vol-${i}`, `$${i}.00`]),
    });
    const pages = doc.getNumberOfPages();
    expect(pages).toBeGreaterThan(1);
    for (let page = 1; page <= pages; page += 1) {
      doc.setPage(page);
      drawPdfFooter(doc, 297, 210, page, pages);
    }
    const bytes = new Uint8Array(doc.output("arraybuffer"));
    expect(new TextDecoder().decode(bytes.subarray(0, 5))).toBe("%PDF-");
    expect(new TextDecoder("latin1").decode(bytes)).toContain(`(Page ${pages}/${pages})`);
  });
});
