import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { LoadFailed } from "../components/LoadFailed";
import { LatestCheckFailures } from "../components/LatestCheckFailures";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { resolveProviderKey } from "../shared/cloudProviders";
import { isDemoMode } from "../shell/preferences";
import { useCurrency } from "../shared/useCurrency";
import { sameNotice, useTimedMessage, type Notice } from "../shared/useTimedMessage";
import { EmptyResults } from "./results/EmptyResults";
import { ExportActions } from "./results/ExportActions";
import { FilterBar } from "./results/FilterBar";
import { FindingsTable } from "./results/FindingsTable";
import { noFilters, type FindingFilters } from "./results/findings";
import { HandoffPanel } from "./results/HandoffPanel";
import { Pager } from "./results/Pager";
import { ConfirmDialog, PlanReview, ReopenDialog, ReportDialog } from "./results/ResultsDialogs";
import { SelectionBar } from "./results/SelectionBar";
import { sliceFigures } from "./results/sliceFigures";
import { PriorityCards, ResultsMetrics, SliceExplainer } from "./results/SliceSummary";
import { TopFindings } from "./results/TopFindings";
import { useCleanup } from "./results/useCleanup";
import { useExports } from "./results/useExports";
import { useFocusAfterIgnore } from "./results/useFocusAfterIgnore";
import { useFindingsView } from "./results/useFindingsView";
import { useGovernance } from "./results/useGovernance";
import { useOwnerAssignment } from "./results/useOwnerAssignment";
import { useSelection } from "./results/useSelection";

interface InitialFilter {
  provider?: string;
  accountKey?: string;
  resourceType?: string;
  showOnlyDeleteActions?: unknown;
  aiContext?: string;
}

const noFigures = sliceFigures([]);

const truthy = (value: unknown) =>
  value === true || value === "true" || value === 1 || value === "1";

/** The scan results: filters, figures, the findings in review order and what to do with them. */
export default function ResourcesTable({ initialFilter }: { initialFilter?: InitialFilter }) {
  const { format, currency: currencyCode, currentRate } = useCurrency();
  const currency = useMemo(
    () => ({ code: currencyCode, customRate: currentRate }),
    [currencyCode, currentRate],
  );
  const { governance, activeOwners, orgUnits, role, reload: reloadGovernance } = useGovernance();
  const [filters, setFilters] = useState<FindingFilters>(noFilters);
  const view = useFindingsView(filters, governance);
  const { loading, loadError, reload, page, explained, explain } = view;
  const [aiContext, setAiContext] = useState("");
  const [notice, showNotice] = useTimedMessage<Notice>(sameNotice);

  useEffect(() => {
    const filter = initialFilter ?? {};
    setFilters((current) => ({
      ...current,
      provider: filter.provider ? resolveProviderKey(filter.provider) : current.provider,
      accountId: filter.accountKey ?? "",
      resourceType: filter.resourceType ?? "",
      deleteOnly: truthy(filter.showOnlyDeleteActions),
    }));
    setAiContext(filter.aiContext ?? "");
    reload();
  }, [initialFilter]);

  // The explanation texts of the top five and of the page's rows, asked for once the rows shown
  // settle (not at every keystroke of a search).
  const shownIds = useMemo(
    () => [...view.top, ...page.rows].map((finding) => finding.id),
    [view.top, page.rows],
  );
  useEffect(() => {
    if (shownIds.length === 0) return;
    const timer = setTimeout(() => explain(shownIds), 150);
    return () => clearTimeout(timer);
  }, [shownIds]);
  const selection = useSelection(
    view.generation,
    page.rows,
    view.filteredCount,
    () => view.filteredRows(),
    view.filteredSelection,
    view.currentFigures,
    page.first,
  );
  const { selected } = selection;
  const allFigures = view.allFigures ?? noFigures;
  const filteredFigures = view.filteredFigures ?? noFigures;
  const selectedFigures = useMemo(
    () => selection.figures ?? sliceFigures(selected),
    [selection.figures, selected],
  );

  const owners = useOwnerAssignment({
    // A reopened finding is one of the page's rows or of the selection.
    findings: useMemo(() => [...page.rows, ...selected], [page.rows, selected]),
    governance,
    reloadGovernance,
    showNotice,
  });
  const cleanup = useCleanup({
    allKeys: view.allKeys,
    selection: selection.selection,
    selected,
    removeFindings: view.remove,
    clearSelection: selection.clear,
    showNotice,
  });
  const exports = useExports({
    total: view.total,
    scopeOf: view.scopeOf,
    exportAllCsv: view.exportCsv,
    filteredCount: view.filteredCount,
    selected,
    explained,
    filters,
    governance,
    currency,
    showNotice,
  });

  const listHeading = useRef<HTMLHeadingElement>(null);
  const noteIgnored = useFocusAfterIgnore(
    page.rows,
    !view.busy && cleanup.confirmKind === null,
    listHeading,
  );
  const confirm = () => {
    if (cleanup.confirmKind === "mark_handled") noteIgnored(selection.selectedSet);
    return cleanup.confirm();
  };

  if (!loading && loadError) {
    return (
      <PageShell maxWidthClassName="max-w-[96rem]">
        <div data-screen="ResourcesTable" class="space-y-6">
          <PageHeader
            title="Scan Results"
            subtitle="Review actionable findings from the latest scan, then prepare cleanup or owner handoff."
          />
          <LoadFailed message={`Failed to load scan results: ${loadError}`} onRetry={reload} />
        </div>
      </PageShell>
    );
  }
  // A cleanup that empties the list keeps its review, and so its outcome, until it closes.
  if (!loading && view.total === 0 && !cleanup.planOpen) return <EmptyResults onRefresh={reload} />;

  const anySelected = selection.count > 0;
  // Demo findings are hidden by their keys alone; a real Ignore marks each row's resource.
  const ignore = () =>
    isDemoMode()
      ? cleanup.askConfirm("mark_handled")
      : selection.withRows("ignore", () => cleanup.askConfirm("mark_handled"));
  return (
    <PageShell maxWidthClassName="max-w-[96rem]">
      <div data-screen="ResourcesTable" class="space-y-6">
        {isDemoMode() && (
          <div class="rounded-xl bg-amber-100 px-4 py-2 text-sm text-amber-900 dark:bg-amber-500/15 dark:text-amber-200">
            <strong>Demo Mode Active:</strong> You are viewing simulated data.
          </div>
        )}
        <PageHeader
          title="Scan Results"
          subtitle="Review actionable findings from the latest scan, then prepare cleanup or owner handoff."
          actions={
            <ExportActions
              audience={exports.audience}
              sensitive={exports.sensitive}
              sensitiveToggle={exports.sensitiveToggle}
              onAudience={exports.setAudience}
              onToggleSensitive={exports.toggleSensitive}
              onPdf={exports.openReport}
              onCsv={exports.exportCsv}
              onHandoff={() => selection.withRows("handoff", exports.createHandoff)}
              handoffBusy={selection.keysComing || selection.waiting !== undefined}
              handoffWaiting={selection.waiting === "handoff"}
              onRefresh={reload}
            />
          }
        />
        <LatestCheckFailures />
        {exports.exportError && (
          <p role="alert" class="text-sm font-medium text-rose-700 dark:text-rose-400">
            {exports.exportError}
          </p>
        )}
        {notice && (
          <p
            role="status"
            data-testid="results-notice"
            class={`text-sm font-medium ${notice.kind === "success" ? "text-emerald-700 dark:text-emerald-400" : "text-rose-700 dark:text-rose-400"}`}
          >
            {notice.text}
          </p>
        )}
        {aiContext && (
          <p class="text-sm">
            <strong>Opened from AI Analyst:</strong> {aiContext}
          </p>
        )}

        <SliceExplainer
          filtered={filteredFigures}
          selectedCount={selection.count}
          deleteOnly={filters.deleteOnly}
          format={format}
        />
        <FilterBar
          filters={filters}
          orgUnits={orgUnits}
          owners={activeOwners}
          onChange={setFilters}
        />
        <PriorityCards filtered={filteredFigures} />
        <HandoffPanel
          packages={exports.packages}
          busyId={exports.reexportId}
          format={format}
          onRefresh={exports.loadPackages}
          onReexport={exports.reexport}
        />
        <TopFindings ordered={view.top} explained={explained} format={format} />
        <ResultsMetrics
          all={allFigures}
          filtered={filteredFigures}
          selectedCount={selection.count}
          deleteOnly={filters.deleteOnly}
          format={format}
        />

        <h2 ref={listHeading} tabIndex={-1} class="text-lg font-semibold">
          Findings
        </h2>
        <Pager page={page} total={view.filteredCount} />
        <FindingsTable
          loading={loading}
          busy={view.busy}
          rows={page.rows}
          selected={selection.selectedSet}
          allSelected={selection.allVisibleSelected}
          selecting={selection.pending}
          governance={governance}
          explained={explained}
          owners={activeOwners}
          pendingOwner={owners.pendingOwner}
          assigningId={owners.assigningId}
          format={format}
          onToggle={selection.toggle}
          onToggleAll={selection.toggleAll}
          onPendingOwner={owners.choosePending}
          onAssign={owners.assignOne}
          onExplain={(id) => explain([id])}
        />
        {anySelected && <div class="h-20" />}
      </div>

      {anySelected && (
        <SelectionBar
          selected={selectedFigures}
          busy={selection.keysComing}
          waiting={selection.waiting}
          role={role}
          owners={activeOwners}
          batchOwner={owners.batchOwner}
          format={format}
          onIgnore={ignore}
          onPlan={() => selection.withRows("plan", cleanup.openPlan)}
          onBatchOwner={owners.setBatchOwner}
          onBatchAssign={() => selection.withRows("assign", owners.assignBatch)}
        />
      )}

      <PlanReview
        isOpen={cleanup.planOpen}
        findings={cleanup.planFindings}
        stepOf={cleanup.planStep}
        offersError={cleanup.offersError}
        outcome={cleanup.planOutcome}
        executing={cleanup.executing}
        format={format}
        onClose={cleanup.closePlan}
        onDownload={exports.exportPlan}
        onExecute={() => cleanup.askConfirm("execute_plan")}
      />
      <ConfirmDialog
        kind={cleanup.confirmKind}
        busy={cleanup.confirmBusy}
        onCancel={() => cleanup.askConfirm(null)}
        onConfirm={confirm}
      />
      <ReopenDialog
        state={owners.reopen}
        reason={owners.reopenReason}
        busy={owners.reopenBusy}
        onReason={owners.setReopenReason}
        onCancel={owners.cancelReopen}
        onConfirm={owners.confirmReopen}
      />
      <ReportDialog
        isOpen={exports.reportOpen}
        config={exports.reportConfig}
        onChange={exports.setReportConfig}
        onClose={exports.closeReport}
        onDownload={exports.exportReport}
      />
    </PageShell>
  );
}
