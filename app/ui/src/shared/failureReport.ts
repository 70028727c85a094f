// The failure records as the reports list them: one entry per account or check, then the local
// inspections that are not available on this machine.
import { reasonPhrase, type CheckFailuresView, type FailureLine } from "./checkFailures";

export interface FailureEntry {
  line: FailureLine;
  /** Why, as the report says it; `reasonOf` gives the account's or check's own part. */
  reason: string;
}

export function failureEntries(
  view: CheckFailuresView,
  reasonOf: (line: FailureLine) => string = reasonPhrase,
): FailureEntry[] {
  return [
    ...view.lines.map((line) => ({
      line,
      reason: line.kind === "account" ? `could not be read: ${reasonOf(line)}` : reasonOf(line),
    })),
    ...view.unavailable.map((line) => ({ line, reason: "not available on this machine" })),
  ];
}

export type FailureRow = [provider: string, account: string, check: string, reason: string];

/** The rows of a PDF's table: provider, account, check (or the whole account) and reason. */
export function failureTableRows(view: CheckFailuresView): FailureRow[] {
  return failureEntries(view).map(({ line, reason }) => [
    line.provider,
    line.account,
    line.check ?? "(whole account)",
    line.count !== null ? `${line.count} not checked: ${reason}` : reason,
  ]);
}
