import { ShieldAlert } from "lucide-preact";
import type { UnreadScan } from "../bridge/commands/scan";
import { checkFailuresView, failureLineText } from "../shared/checkFailures";
import { formatReportDateTime } from "../shared/pdfRuntime";
import { CheckFailuresPanel } from "./CheckFailuresSummary";
import { useCheckTitles } from "./useCheckFailures";

/**
 * A scan that could read none of its accounts: it says so, and why for each account, and is never
 * a clean result. A local inspection whose tool is not installed stands apart, as "not available
 * on this machine". `title` heads it; `when` adds the scan's time to what it says.
 */
export function UnreadScanPanel({
  scan,
  title,
  when = false,
}: {
  scan: UnreadScan;
  title: string;
  when?: boolean;
}) {
  const titles = useCheckTitles(scan.check_failures);
  const view = checkFailuresView(scan.check_failures, titles);
  const time = when && scan.scanned_at ? ` (${formatReportDateTime(scan.scanned_at * 1000)})` : "";
  return (
    <div
      role="alert"
      data-testid="unread-scan"
      class="space-y-2 rounded-xl border border-rose-300 bg-rose-50 p-4 text-left text-sm text-rose-800 dark:border-rose-800 dark:bg-rose-500/10 dark:text-rose-300"
    >
      <div class="flex items-center gap-2 font-semibold">
        <ShieldAlert size={18} aria-hidden="true" />
        <span>{title}</span>
      </div>
      <p>
        The latest scan{time} could not read any of its accounts, so it found nothing: this is not a
        clean result. The findings stay as the last completed scan left them.
      </p>
      <ul class="space-y-1 text-xs" data-testid="unread-scan-list">
        {view.lines.map((line, i) => (
          <li key={i}>{failureLineText(line)}</li>
        ))}
      </ul>
      <CheckFailuresPanel view={{ ...view, headline: null }} />
    </div>
  );
}
