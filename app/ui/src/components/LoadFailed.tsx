import { RefreshCw } from "lucide-preact";
import { primaryButton } from "./GuidePanel";

/**
 * A screen whose data could not be read says so in place of its figures (never empty cards or a
 * clean list), with the way to try again.
 */
export function LoadFailed(props: { message: string; onRetry: () => void }) {
  return (
    <div class="space-y-4" data-testid="load-failed">
      <div
        role="alert"
        class="rounded-xl bg-rose-50 px-4 py-3 text-sm text-rose-800 dark:bg-rose-500/10 dark:text-rose-300"
      >
        {props.message}
      </div>
      <button type="button" class={primaryButton} onClick={props.onRetry}>
        <RefreshCw size={16} /> Retry
      </button>
    </div>
  );
}
