import { Modal } from "../../components/Modal";
import { formatCo2eKg } from "../../shared/esg";
import type { ReportConfig } from "./pdfReport";
import { co2eOf } from "./sliceFigures";
import type { EnrichedFinding } from "../../bridge/commands/scan";
import type { PlanOutcome, PlanStep } from "./useCleanup";

// The plan dialog lists this many of the selected findings; the plan itself covers them all.
const PLAN_ROWS = 100;

const button = "rounded-lg px-4 py-2 text-sm font-semibold disabled:opacity-50";
const secondary = `${button} border border-slate-300 dark:border-slate-700`;

// What the review's "Cleanup" column says a step does.
const STEP_TEXT: Record<PlanStep, string> = {
  delete: "will be deleted",
  not_offered: "not offered here",
  left_out: "left out",
  checking: "checking...",
};

const OUTCOME_CLASS: Record<PlanOutcome["kind"], string> = {
  success: "text-emerald-700 dark:text-emerald-400",
  partial: "text-amber-700 dark:text-amber-400",
  error: "text-red-700 dark:text-red-400",
};

/** The review's count line: what happens to the selected findings, before the user confirms. */
function planScope(steps: readonly PlanStep[], offersError: string | null): string {
  if (offersError !== null)
    return `Which findings this program can delete could not be read: ${offersError}`;
  const count = (step: PlanStep) => steps.filter((s) => s === step).length;
  if (count("checking") > 0) return "Checking which findings this program can delete...";
  return (
    `${count("delete")} of ${steps.length} selected findings will be deleted; ` +
    `not offered here: ${count("not_offered")} (clean them up in their provider's console); ` +
    `left out: ${count("left_out")} (action not DELETE).`
  );
}

/**
 * The cleanup plan: every selected finding, and what "Execute" does with it. Only findings whose
 * action is exactly "DELETE" are sent, and of those only the kinds the back end's cleanup offers
 * are deleted; the plan says so per row and counts both, so a user never reads success for a
 * finding that was left out or is not offered here.
 */
export function PlanReview(props: {
  isOpen: boolean;
  findings: readonly EnrichedFinding[];
  stepOf: (finding: EnrichedFinding) => PlanStep;
  offersError: string | null;
  outcome: PlanOutcome | null;
  executing: boolean;
  format: (usd: number) => string;
  onClose: () => void;
  onDownload: () => void;
  onExecute: () => void;
}) {
  const steps = props.findings.map(props.stepOf);
  const listed = props.findings.slice(0, PLAN_ROWS);
  return (
    <Modal
      isOpen={props.isOpen}
      onClose={props.onClose}
      title="Execution Plan Review"
      footer={
        <>
          <button type="button" class={secondary} onClick={props.onDownload}>
            Download PDF
          </button>
          <button
            type="button"
            class={`${button} bg-rose-600 text-white`}
            disabled={props.executing || props.outcome !== null}
            onClick={props.onExecute}
          >
            {props.executing ? "Executing..." : "Execute via API"}
          </button>
        </>
      }
    >
      <div class="space-y-3 text-sm" data-testid="plan-review">
        <div>
          <div class="font-semibold">Step 1: Review Plan</div>
          <p class="text-slate-500 dark:text-slate-400">
            Please review the list below. You can download this plan as a PDF for internal approval
            before execution.
          </p>
        </div>
        <p data-testid="plan-scope" class="rounded-lg bg-slate-100 p-2 text-xs dark:bg-slate-800">
          {planScope(steps, props.offersError)}
        </p>
        <div class="font-semibold">Planned Actions ({props.findings.length}):</div>
        <table class="w-full text-xs">
          <thead class="text-slate-500 dark:text-slate-400">
            <tr>
              <th class="text-left">Action</th>
              <th class="text-left">Resource</th>
              <th class="text-right">Savings</th>
              <th class="text-right">CO2e</th>
              <th class="text-right">Cleanup</th>
            </tr>
          </thead>
          <tbody>
            {listed.map((finding, i) => {
              const deletes = finding.action_type === "DELETE";
              const step = steps[i];
              return (
                <tr key={finding.id} data-plan-id={finding.id} data-plan-step={step}>
                  <td
                    class={`font-semibold ${deletes ? "text-red-700 dark:text-red-400" : "text-indigo-600 dark:text-indigo-400"}`}
                  >
                    {finding.action_type}
                  </td>
                  <td class="break-all">{`${finding.id} (${finding.resource_type})`}</td>
                  <td class="text-right">{props.format(finding.estimated_monthly_cost)}</td>
                  <td class="text-right">{formatCo2eKg(co2eOf(finding).monthlyCo2eKg)}</td>
                  <td class="text-right">{STEP_TEXT[step]}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
        {listed.length < props.findings.length && (
          <p data-testid="plan-more" class="text-xs text-slate-500 dark:text-slate-400">
            {`And ${props.findings.length - listed.length} more findings; the PDF lists every one.`}
          </p>
        )}
        {props.outcome && (
          <p
            role="status"
            data-testid="plan-outcome"
            class={`font-bold whitespace-pre-wrap ${OUTCOME_CLASS[props.outcome.kind]}`}
          >
            {props.outcome.text}
          </p>
        )}
      </div>
    </Modal>
  );
}

/** Run the cleanup, or mark the selection as handled; it cannot be closed while it runs. */
export function ConfirmDialog(props: {
  kind: "execute_plan" | "mark_handled" | null;
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  const cleanup = props.kind === "execute_plan";
  return (
    <Modal
      isOpen={props.kind !== null}
      onClose={() => !props.busy && props.onCancel()}
      title={cleanup ? "Confirm Cleanup Execution" : "Confirm Mark as Handled"}
      footer={
        <>
          <button type="button" class={secondary} disabled={props.busy} onClick={props.onCancel}>
            Cancel
          </button>
          <button
            type="button"
            class={`${button} text-white ${cleanup ? "bg-rose-600" : "bg-indigo-600"}`}
            disabled={props.busy}
            onClick={props.onConfirm}
          >
            {props.busy ? "Processing..." : cleanup ? "Execute Cleanup" : "Mark as Handled"}
          </button>
        </>
      }
    >
      <p class="text-sm">
        {cleanup
          ? "Run cleanup on selected resources? DELETE actions are permanent."
          : "Mark selected resources as handled and hide them from future scans?"}
      </p>
    </Modal>
  );
}

export interface ReopenState {
  mode: "single" | "batch";
  ownerId: string;
  ids: string[];
  labels: string[];
}

export function ReopenDialog(props: {
  state: ReopenState | null;
  reason: string;
  busy: boolean;
  onReason: (text: string) => void;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  const state = props.state;
  return (
    <Modal
      isOpen={state !== null}
      onClose={() => !props.busy && props.onCancel()}
      title={state?.mode === "batch" ? "Reopen Closed Findings" : "Reopen Closed Finding"}
      footer={
        <>
          <button type="button" class={secondary} disabled={props.busy} onClick={props.onCancel}>
            Cancel
          </button>
          <button
            type="button"
            class={`${button} bg-indigo-600 text-white`}
            disabled={!props.reason.trim() || props.busy}
            onClick={props.onConfirm}
          >
            {props.busy ? "Reopening..." : "Reopen and Assign"}
          </button>
        </>
      }
    >
      {state && (
        <div class="space-y-2 text-sm">
          <p>
            Closed findings require an explicit reopen reason before they can move back into owner
            assignment.
          </p>
          <p>Target owner: {state.ownerId}</p>
          <p>
            {state.mode === "batch"
              ? `${state.ids.length} closed findings will be reopened and reassigned.`
              : "This closed finding will be reopened and reassigned."}
          </p>
          <ul class="list-disc pl-5 font-mono text-xs">
            {state.labels.map((label) => (
              <li key={label}>{label}</li>
            ))}
          </ul>
          <label class="block font-medium">
            Reopen Reason
            <textarea
              rows={4}
              value={props.reason}
              placeholder="Explain why this finding is being reopened and reassigned."
              onInput={(event) => props.onReason(event.currentTarget.value)}
              class="mt-1 w-full rounded border border-slate-300 bg-white p-2 dark:border-slate-700 dark:bg-slate-900"
            />
          </label>
        </div>
      )}
    </Modal>
  );
}

export function ReportDialog(props: {
  isOpen: boolean;
  config: ReportConfig;
  onChange: (config: ReportConfig) => void;
  onClose: () => void;
  onDownload: () => void;
}) {
  const { config } = props;
  const field =
    "mt-1 w-full rounded border border-slate-300 bg-white px-2 py-1.5 dark:border-slate-700 dark:bg-slate-900";
  return (
    <Modal
      isOpen={props.isOpen}
      onClose={props.onClose}
      title="Export Report Configuration"
      footer={
        <>
          <button type="button" class={secondary} onClick={props.onClose}>
            Cancel
          </button>
          <button
            type="button"
            class={`${button} bg-indigo-600 text-white`}
            onClick={props.onDownload}
          >
            Download PDF
          </button>
        </>
      }
    >
      <div class="space-y-3 text-sm">
        <p class="text-slate-500 dark:text-slate-400">
          Customize the report header for your stakeholders. This information will appear at the top
          of the generated PDF.
        </p>
        <label class="block font-medium">
          Report Title
          <input
            class={field}
            value={config.title}
            onInput={(e) => props.onChange({ ...config, title: e.currentTarget.value })}
          />
        </label>
        <label class="block font-medium">
          Company / Organization
          <input
            class={field}
            placeholder="e.g. Acme Corp"
            value={config.company}
            onInput={(e) => props.onChange({ ...config, company: e.currentTarget.value })}
          />
        </label>
        <label class="block font-medium">
          Prepared By
          <input
            class={field}
            placeholder="Your Name"
            value={config.preparedBy}
            onInput={(e) => props.onChange({ ...config, preparedBy: e.currentTarget.value })}
          />
        </label>
        <div>
          <div class="font-semibold">Add checklist columns</div>
          <label class="flex items-center gap-2">
            <input
              type="checkbox"
              checked={config.checklist}
              onChange={(e) => props.onChange({ ...config, checklist: e.currentTarget.checked })}
            />
            Add checklist columns
          </label>
        </div>
      </div>
    </Modal>
  );
}
