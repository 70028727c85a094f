// A whole-list export as a job over its scope handed over in parts: the PDF report (or plan)
// and the handoff pack, built by the same routines as before from the same rows, so the files
// are the same byte for byte. The export worker runs it away from the page's main thread; the
// page only reads the parts from the back end and passes them on.
import { findingsOfTable, type EnrichedFinding, type RowsTable } from "../../bridge/commands/scan";
import type { ExplanationTexts } from "../../bridge/commands/scan";
import type { CheckFailuresView } from "../../shared/checkFailures";
import { bytesToBase64 } from "../../shared/fileExport";
import { formatMoney, type CurrencySettings } from "../../shared/useCurrency";
import { buildHandoffPackage, type HandoffInput, type HandoffPackage } from "./exports";
import { explainedFinding } from "./explanations";
import { buildPdfReport, type ReportConfig } from "./pdfReport";

export type ExportJob =
  | {
      kind: "pdf";
      config: ReportConfig;
      generatedAt: number;
      currency: CurrencySettings;
      failures?: CheckFailuresView;
    }
  | {
      kind: "handoff";
      input: Omit<HandoffInput, "scope" | "generatedAt" | "formatMoney">;
      generatedAt: number;
      currency: CurrencySettings;
    };

/** Some of the scope, in its order: rows as the back end's table or as records, and the
 * explanation texts of those of them that have any. */
export interface ScopePart {
  rows: RowsTable | readonly EnrichedFinding[];
  explanations: readonly ExplanationTexts[];
}

/** A file of a job's output with its Base64 text, for the back end's save. */
export interface EncodedFile {
  file: Blob;
  base64: string;
}

export type JobOutput =
  | { kind: "pdf"; pdf: EncodedFile; count: number }
  | {
      kind: "handoff";
      pack: HandoffPackage;
      files: [EncodedFile, EncodedFile, EncodedFile];
      count: number;
    };

async function encoded(file: Blob): Promise<EncodedFile> {
  return { file, base64: bytesToBase64(new Uint8Array(await file.arrayBuffer())) };
}

/** Collects the parts of a scope and builds the job's files from it once the last has come. */
export class ExportJobRun {
  private readonly scope: EnrichedFinding[] = [];

  constructor(private readonly job: ExportJob) {}

  add(part: ScopePart): void {
    const texts = new Map(part.explanations.map((entry) => [entry.id, entry]));
    const rows = Array.isArray(part.rows)
      ? (part.rows as readonly EnrichedFinding[])
      : findingsOfTable(part.rows as RowsTable);
    for (const row of rows) this.scope.push(explainedFinding(row, texts));
  }

  async finish(): Promise<JobOutput> {
    const { job, scope } = this;
    const format = (usd: number) => formatMoney(usd, job.currency);
    const generatedAt = new Date(job.generatedAt);
    if (job.kind === "pdf") {
      const pdf = await buildPdfReport(scope, job.config, format, generatedAt, job.failures);
      return { kind: "pdf", pdf: await encoded(pdf), count: scope.length };
    }
    const pack = buildHandoffPackage({ ...job.input, scope, generatedAt, formatMoney: format });
    const files = await Promise.all([
      encoded(new Blob([pack.summaryText], { type: "text/plain;charset=utf-8;" })),
      encoded(new Blob([pack.findingsCsv], { type: "text/csv;charset=utf-8;" })),
      encoded(new Blob([`${pack.manifestJson}\n`], { type: "application/json;charset=utf-8;" })),
    ]);
    return {
      kind: "handoff",
      pack,
      files: files as [EncodedFile, EncodedFile, EncodedFile],
      count: scope.length,
    };
  }
}

/** What the page and the export worker say to each other. */
export type ToWorker =
  { type: "start"; job: ExportJob } | { type: "part"; part: ScopePart } | { type: "end" };
export type FromWorker = { type: "done"; output: JobOutput } | { type: "failed"; error: string };
