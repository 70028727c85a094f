import type { Navigate } from "./navigate";

const workflow = [
  [
    "Step 1",
    "Review Scan Results",
    "Inspect the latest scan results, select action candidates, and prepare PDF or CSV handoff.",
    "current_findings",
  ],
  [
    "Step 2",
    "Check Inventory",
    "Confirm provider-level volume, estimated spend, and relative waste concentration before escalation.",
    "resource_inventory",
  ],
  [
    "Step 3",
    "Reopen Scan History",
    "Compare against prior runs, reopen packaged findings, and export a dated report for responsible owners.",
    "history",
  ],
  [
    "Step 4",
    "Track Governance",
    "Use governance trends to validate execution quality, recurring waste, and owner coverage over time.",
    "governance",
  ],
] as const;

/** The four steps from discovery to review, each opening its screen. */
export function WorkflowPanel({ onNavigate }: { onNavigate: Navigate }) {
  return (
    <section class="rounded-2xl border border-slate-200 bg-white p-5 dark:border-slate-800 dark:bg-slate-900">
      <div class="mb-3 flex items-baseline justify-between">
        <div>
          <h2 class="font-semibold text-slate-900 dark:text-white">Operating Workflow</h2>
          <p class="text-xs text-slate-500 dark:text-slate-400">
            Use the product in this order when you need a clean handoff from discovery to review.
          </p>
        </div>
        <span class="text-xs font-semibold text-slate-500 dark:text-slate-400 uppercase">
          Recommended order
        </span>
      </div>
      <div class="grid gap-3 md:grid-cols-4">
        {workflow.map(([step, title, text, id]) => (
          <button
            type="button"
            key={id}
            onClick={() => onNavigate(id)}
            class="rounded-xl border border-slate-200 p-3 text-left hover:border-indigo-400 dark:border-slate-700"
          >
            <div class="text-xs font-semibold text-indigo-600 dark:text-indigo-400">{step}</div>
            <div class="font-semibold">{title}</div>
            <div class="text-xs text-slate-500 dark:text-slate-400">{text}</div>
          </button>
        ))}
      </div>
    </section>
  );
}
