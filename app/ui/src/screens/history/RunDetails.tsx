import { ArrowLeft, FileText, X } from "lucide-preact";
import { CheckFailuresSummary } from "../../components/CheckFailuresSummary";
import { plainButton, primaryButton } from "../../components/GuidePanel";
import {
  ESG_DISCLAIMER_TEXT,
  ESG_METHODOLOGY_TEXT,
  formatCo2eKg,
  formatCo2eTonnes,
  summarizeFindingsCo2e,
} from "../../shared/esg";
import { checkFailuresView, unreadAccountsText } from "../../shared/checkFailures";
import { CoverageReport } from "./CoverageReport";
import {
  formatRunTime,
  providerShift,
  runDeltas,
  signedMoney,
  type CoverageRow,
  type ParsedRun,
} from "./history";
import { HistoryTile } from "./HistoryTile";
import { RunComparison } from "./RunComparison";
import { RunFindings } from "./RunFindings";

interface RunDetailsProps {
  run: ParsedRun;
  prior: ParsedRun | null;
  coverage: readonly CoverageRow[];
  coverageLoading: boolean;
  format: (usd: number) => string;
  onExport: () => void;
  onClose: () => void;
}

/** One run in full: its figures and failure records, the comparison, coverage and findings. */
export function RunDetails({
  run,
  prior,
  coverage,
  coverageLoading,
  format,
  onExport,
  onClose,
}: RunDetailsProps) {
  const deltas = runDeltas(run, prior);
  const shifts = providerShift(run.findings, prior?.findings ?? null);
  const co2e = summarizeFindingsCo2e(run.findings);
  const failures = run.item.check_failures ?? [];
  const unread = checkFailuresView(failures).unreadAccounts;
  return (
    <div
      class="space-y-5 rounded-2xl border border-slate-200 bg-white p-5 dark:border-slate-800 dark:bg-slate-900"
      data-testid="run-details"
    >
      <div class="flex flex-wrap items-center justify-between gap-2">
        <div class="flex items-center gap-2">
          <button type="button" aria-label="Back" class="rounded p-1 lg:hidden" onClick={onClose}>
            <ArrowLeft size={16} />
          </button>
          <div>
            <h2 class="font-semibold text-slate-900 dark:text-white">Scan Details</h2>
            <div class="font-mono text-xs text-slate-500 dark:text-slate-400">
              {formatRunTime(run.item.scanned_at)}
            </div>
          </div>
        </div>
        <div class="flex gap-2">
          <button type="button" class={primaryButton} onClick={onExport}>
            <FileText size={16} /> Export PDF
          </button>
          <button type="button" aria-label="Close details" class={plainButton} onClick={onClose}>
            <X size={16} />
          </button>
        </div>
      </div>
      <div class="grid gap-3 md:grid-cols-4">
        <HistoryTile label="Potential Savings">{`${format(run.item.total_waste)}/mo`}</HistoryTile>
        <HistoryTile label="Estimated CO2e Reduction">
          {formatCo2eKg(co2e.totalMonthlyCo2eKg)}/mo
        </HistoryTile>
        <HistoryTile label="Issues Found">{run.item.resource_count}</HistoryTile>
        <HistoryTile label="Accounts Scanned">
          {run.accounts.length}
          {unread > 0 && (
            <span class="ml-2 text-xs font-normal text-amber-800 dark:text-amber-300">
              {unreadAccountsText(unread)}
            </span>
          )}
        </HistoryTile>
      </div>
      <CheckFailuresSummary failures={failures} />
      <p class="text-xs text-slate-500 dark:text-slate-400">
        Estimated annual impact: {formatCo2eTonnes(co2e.totalAnnualCo2eKg)}. {ESG_METHODOLOGY_TEXT}{" "}
        {ESG_DISCLAIMER_TEXT}
      </p>
      <section class="space-y-1 text-sm" data-testid="run-summary">
        <h3 class="font-semibold">Run Summary</h3>
        <p>
          {run.findings.length
            ? `${run.findings.length} findings worth about ${format(run.item.total_waste)}/month were identified in this run.`
            : "This run completed without recorded findings."}
        </p>
        <p>
          {shifts.length
            ? `${shifts[0].provider} moved most versus the prior run, with a change of ${signedMoney(shifts[0].delta, format)}.`
            : "No prior-run comparison is available yet for provider-level movement."}
        </p>
        <p>
          Recommended next step: export the packaged PDF if this run needs owner handoff, or compare
          the detailed findings below before closing the review.
        </p>
      </section>
      <RunComparison prior={prior} deltas={deltas} shifts={shifts} format={format} />
      <CoverageReport loading={coverageLoading} coverage={coverage} />
      <RunFindings findings={run.findings} format={format} failures={failures} />
    </div>
  );
}
