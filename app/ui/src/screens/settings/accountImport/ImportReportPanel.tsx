import { providerDisplayName } from "../importAccounts";
import type { ImportReport } from "./useImportCandidates";

const lines = (title: string, items: string[], testId: string) =>
  items.length > 0 && (
    <div data-testid={testId}>
      <div class="font-semibold">
        {title} ({items.length})
      </div>
      <ul class="list-disc pl-5">
        {items.map((line, i) => (
          <li key={i} class="break-words whitespace-pre-wrap">
            {line}
          </li>
        ))}
      </ul>
    </div>
  );

/** The last load's or import's summary, renamed accounts, invalid rows and failures. */
export function ImportReportPanel({ report }: { report: ImportReport }) {
  const { summary, renames, invalidRows, failures } = report;
  if (!(summary || renames.length > 0 || invalidRows.length > 0 || failures.length > 0)) {
    return null;
  }
  return (
    <div
      class="space-y-2 rounded-lg border border-slate-200 p-2 text-xs dark:border-slate-700"
      data-testid="import-result"
    >
      {summary && <p data-testid="import-summary">{summary}</p>}
      {lines(
        "Renamed Accounts",
        renames.map((r) => `[${providerDisplayName(r.provider)}] ${r.original} -> ${r.imported}`),
        "import-renames",
      )}
      {lines("Invalid Source Rows", invalidRows, "import-invalid")}
      {lines("Import Failures", failures, "import-failures")}
    </div>
  );
}
