import { AlertTriangle } from "lucide-preact";
import { useState } from "preact/hooks";
import { checkFailuresSummary } from "../shared/checkFailures";
import type { CheckFailureRecord } from "../bridge/commands/scan";

/**
 * The checks of a scan that could not judge everything: one summary line, and each record's
 * provider, account, check and text on demand. Renders nothing when there are no records, so a
 * clean result is only ever shown for a scan whose checks all ran.
 */
export function CheckFailuresSummary({ failures }: { failures: readonly CheckFailureRecord[] }) {
  const [open, setOpen] = useState(false);
  const summary = checkFailuresSummary(failures);
  if (!summary) return null;
  return (
    <div
      role="status"
      data-testid="check-failures"
      class="rounded-xl border border-amber-300 bg-amber-50 px-4 py-3 text-sm text-amber-900 dark:border-amber-500/40 dark:bg-amber-500/10 dark:text-amber-200"
    >
      <div class="flex flex-wrap items-center justify-between gap-2">
        <span class="flex items-center gap-2 font-medium" data-testid="check-failures-summary">
          <AlertTriangle size={16} aria-hidden="true" />
          {summary}
        </span>
        <button
          type="button"
          class="text-xs font-semibold underline"
          aria-expanded={open}
          onClick={() => setOpen(!open)}
        >
          {open ? "Hide details" : "Show details"}
        </button>
      </div>
      {open && (
        <ul class="mt-2 space-y-1 text-xs" data-testid="check-failures-list">
          {failures.map((failure, i) => (
            <li key={i}>
              <span class="font-semibold">
                {failure.provider} · {failure.account} · {failure.check}
              </span>
              : {failure.text}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
