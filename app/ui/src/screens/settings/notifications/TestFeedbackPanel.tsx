import { AlertTriangle, CheckCircle2 } from "lucide-preact";
import { secondaryButton } from "../controls";
import type { TestFeedback } from "./useChannelTest";

/** How the last test notification went, with the service's own details, until dismissed. */
export function TestFeedbackPanel({
  feedback,
  onDismiss,
}: {
  feedback: TestFeedback | null;
  onDismiss: () => void;
}) {
  if (!feedback) return null;
  return (
    <div
      data-testid="notif-feedback"
      data-kind={feedback.kind}
      class={`flex items-start gap-3 rounded-xl border p-4 text-sm ${
        feedback.kind === "success"
          ? "border-emerald-300 bg-emerald-50 text-emerald-800 dark:border-emerald-500/40 dark:bg-emerald-950 dark:text-emerald-200"
          : "border-amber-300 bg-amber-50 text-amber-900 dark:border-amber-500/40 dark:bg-amber-950 dark:text-amber-200"
      }`}
    >
      {feedback.kind === "success" ? <CheckCircle2 size={18} /> : <AlertTriangle size={18} />}
      <div class="min-w-0 flex-1">
        <div class="font-semibold">{feedback.title}</div>
        <div class="break-words whitespace-pre-wrap" data-testid="notif-feedback-details">
          {feedback.details}
        </div>
      </div>
      <button type="button" class={secondaryButton} onClick={onDismiss}>
        Dismiss
      </button>
    </div>
  );
}
