import type { Step } from "./useScanRun";

export const steps: readonly [Step, string][] = [
  ["select", "Target"],
  ["configure", "Strategy"],
  ["scanning", "Diagnose"],
];

/** The three steps of the wizard, those reached in colour. */
export function ScanSteps({ step }: { step: Step }) {
  // A scan that read nothing ended its third step.
  const shown = step === "unread" ? "scanning" : step;
  const stepIndex = steps.findIndex(([key]) => key === shown);
  return (
    <ol class="flex items-center gap-2 pr-8" aria-label="Scan steps">
      {steps.map(([key, label], index) => (
        <li key={key} class="flex flex-1 items-center gap-2 last:flex-none">
          <span
            class={`flex size-7 shrink-0 items-center justify-center rounded-full text-xs font-bold ${index <= stepIndex ? "bg-indigo-600 text-white" : "bg-slate-200 text-slate-500 dark:text-slate-400 dark:bg-slate-800"}`}
          >
            {index + 1}
          </span>
          <span
            aria-current={index === stepIndex ? "step" : undefined}
            class={`text-xs font-semibold ${index === stepIndex ? "text-indigo-600 dark:text-indigo-400" : "text-slate-500 dark:text-slate-400"}`}
          >
            {label}
          </span>
          {index < steps.length - 1 && (
            <span
              class={`h-1 flex-1 rounded ${index < stepIndex ? "bg-indigo-600" : "bg-slate-200 dark:bg-slate-800"}`}
            />
          )}
        </li>
      ))}
    </ol>
  );
}
