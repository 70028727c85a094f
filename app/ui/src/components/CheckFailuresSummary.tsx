import { AlertTriangle, Info } from "lucide-preact";
import { useState } from "preact/hooks";
import {
  checkFailuresView,
  failureLineText,
  unavailableLineText,
  type CheckFailuresView,
} from "../shared/checkFailures";
import type { CheckFailureRecord } from "../bridge/commands/scan";
import { useCheckTitles } from "./useCheckFailures";

/**
 * The checks of a scan that could not judge everything: how many resources could not be checked
 * and why, and each account or check in a line of its own, on demand or, with `listed`, at
 * once. A local inspection whose tool is not installed is a quiet note apart. Renders nothing
 * without records, so a clean result is only ever shown for a scan whose checks all ran.
 */
export function CheckFailuresSummary({
  failures,
  listed = false,
}: {
  failures: readonly CheckFailureRecord[];
  listed?: boolean;
}) {
  const titles = useCheckTitles(failures);
  return <CheckFailuresPanel view={checkFailuresView(failures, titles)} listed={listed} />;
}

export function CheckFailuresPanel({
  view,
  listed = false,
}: {
  view: CheckFailuresView;
  listed?: boolean;
}) {
  const [open, setOpen] = useState(false);
  const shown = listed || open;
  return (
    <>
      {view.headline && (
        <div
          role="status"
          data-testid="check-failures"
          class="rounded-xl border border-amber-300 bg-amber-50 px-4 py-3 text-left text-sm text-amber-900 dark:border-amber-500/40 dark:bg-amber-500/10 dark:text-amber-200"
        >
          <div class="flex flex-wrap items-center justify-between gap-2">
            <span class="flex items-center gap-2 font-medium">
              <AlertTriangle size={16} aria-hidden="true" />
              <span data-testid="check-failures-summary">{view.headline}</span>
            </span>
            {!listed && (
              <button
                type="button"
                class="text-xs font-semibold underline"
                aria-expanded={open}
                onClick={() => setOpen(!open)}
              >
                {open ? "Hide details" : "Show details"}
              </button>
            )}
          </div>
          {/* The lines say why one by one; folded, a few words say it for them. */}
          {!shown && (
            <p class="mt-1 text-xs" data-testid="check-failures-why">
              {view.why}
            </p>
          )}
          {shown && (
            <ul class="mt-2 space-y-1 text-xs" data-testid="check-failures-list">
              {view.lines.map((line, i) => (
                <li key={i}>{failureLineText(line)}</li>
              ))}
            </ul>
          )}
        </div>
      )}
      {view.unavailable.length > 0 && (
        <ul
          data-testid="check-unavailable"
          class="space-y-1 rounded-xl border border-slate-200 px-4 py-2 text-left text-xs text-slate-600 dark:border-slate-700 dark:text-slate-300"
        >
          {view.unavailable.map((line, i) => (
            <li key={i} class="flex items-center gap-2">
              <Info size={14} aria-hidden="true" />
              {unavailableLineText(line)}
            </li>
          ))}
        </ul>
      )}
    </>
  );
}
