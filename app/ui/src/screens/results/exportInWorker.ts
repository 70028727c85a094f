// Runs an export job in the export worker, handing it the scope in parts as they are read from
// the back end, so that the page's main thread never holds nor lays out a whole large list: it
// only passes each part on.
import {
  getFindingsViewRowsTable,
  type EnrichedFinding,
  type ExplanationTexts,
  type ViewFilters,
} from "../../bridge/commands/scan";
import { fetchExplanations, type Explained } from "./explanations";
import type { ExportJob, FromWorker, JobOutput, ScopePart, ToWorker } from "./exportJob";

/** Rows per part: a part's answer is read and passed on well within a frame's budget. */
export const PART_ROWS = 5000;

/** A scope the page holds, or the filtered set of an open view of the back end. */
export type ScopeSource =
  { rows: readonly EnrichedFinding[] } | { view: number; filters: ViewFilters };

// The texts of these findings: the screen's own, else asked for.
async function explanationsOf(ids: readonly string[], known: Explained) {
  const fetched = await fetchExplanations(ids, known);
  const texts: ExplanationTexts[] = [];
  for (const id of ids) {
    const found = known.get(id) ?? fetched.get(id);
    if (found) texts.push(found);
  }
  return texts;
}

/** The parts of a scope in its order, each with its explanation texts. */
export async function* scopeParts(
  source: ScopeSource,
  known: Explained,
  partRows = PART_ROWS,
): AsyncGenerator<ScopePart> {
  if ("rows" in source) {
    for (let first = 0; first < source.rows.length; first += partRows) {
      const rows = source.rows.slice(first, first + partRows);
      yield {
        rows,
        explanations: await explanationsOf(
          rows.map((row) => row.id),
          known,
        ),
      };
    }
    return;
  }
  for (let first = 0; ; first += partRows) {
    const table = await getFindingsViewRowsTable(source.view, source.filters, first, partRows);
    const rows = table?.rows ?? [];
    if (table && rows.length) {
      const id = table.keys.indexOf("id");
      const ids = rows.map((row) => String(row[id] ?? ""));
      yield { rows: table, explanations: await explanationsOf(ids, known) };
    }
    if (rows.length < partRows) return;
  }
}

/** The job's files, built in the export worker from the scope's parts. */
export async function runInExportWorker(
  job: ExportJob,
  source: ScopeSource,
  known: Explained,
): Promise<JobOutput> {
  const worker = new Worker(new URL("./exportWorker.ts", import.meta.url), { type: "module" });
  const post = (message: ToWorker) => worker.postMessage(message);
  let failure: unknown = null;
  const finished = new Promise<JobOutput>((resolve, reject) => {
    worker.onmessage = (event: MessageEvent<FromWorker>) => {
      if (event.data.type === "done") resolve(event.data.output);
      else reject((failure = event.data.error));
    };
    worker.onerror = (event) => reject((failure = event.message || "The export worker failed."));
  });
  finished.catch(() => {});
  try {
    post({ type: "start", job });
    for await (const part of scopeParts(source, known)) {
      if (failure !== null) break;
      post({ type: "part", part });
    }
    post({ type: "end" });
    return await finished;
  } finally {
    worker.terminate();
  }
}
