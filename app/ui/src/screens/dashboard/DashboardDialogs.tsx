import { AlertTriangle, CheckCircle2 } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { CheckFailuresPanel } from "../../components/CheckFailuresSummary";
import { Modal } from "../../components/Modal";
import { latestCheckFailures, useCheckTitles } from "../../components/useCheckFailures";
import type { CheckFailureRecord } from "../../bridge/commands/scan";
import { checkFailuresView, failureLineText } from "../../shared/checkFailures";

export const dashboardButton =
  "flex items-center gap-1.5 rounded-lg px-3 py-2 text-sm font-semibold transition-colors";

export interface Confirmation {
  title: string;
  body: string;
  confirmText: string;
  tone: "indigo" | "rose";
  action: () => Promise<unknown>;
}

/** A confirmation asked before an action; the dialog stays until the action has finished. */
export function useConfirmation() {
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null);
  const [busy, setBusy] = useState(false);
  const run = async () => {
    if (!confirmation) return;
    setBusy(true);
    try {
      await confirmation.action();
    } finally {
      setBusy(false);
      setConfirmation(null);
    }
  };
  return { confirmation, busy, ask: setConfirmation, cancel: () => setConfirmation(null), run };
}

export function ConfirmationDialog(props: ReturnType<typeof useConfirmation>) {
  const { confirmation, busy } = props;
  return (
    <Modal
      isOpen={confirmation !== null}
      onClose={() => !busy && props.cancel()}
      title={confirmation?.title ?? "Confirm Action"}
      footer={
        <>
          <button
            type="button"
            disabled={busy}
            class={`${dashboardButton} border border-slate-300 disabled:opacity-50 dark:border-slate-700`}
            onClick={props.cancel}
          >
            Cancel
          </button>
          <button
            type="button"
            disabled={busy}
            onClick={props.run}
            class={`${dashboardButton} text-white disabled:opacity-50 ${confirmation?.tone === "rose" ? "bg-rose-600" : "bg-indigo-600"}`}
          >
            {busy ? "Processing..." : (confirmation?.confirmText ?? "Confirm")}
          </button>
        </>
      }
    >
      <p class="text-sm">{confirmation?.body}</p>
    </Modal>
  );
}

/** Shown when a cloud scan is started with no account saved. */
export function NoAccountsDialog(props: {
  isOpen: boolean;
  onClose: () => void;
  onAddAccount: () => void;
}) {
  return (
    <Modal
      isOpen={props.isOpen}
      onClose={props.onClose}
      title="No Cloud Accounts"
      footer={
        <>
          <button
            type="button"
            class={`${dashboardButton} border border-slate-300 dark:border-slate-700`}
            onClick={props.onClose}
          >
            Cancel
          </button>
          <button
            type="button"
            class={`${dashboardButton} bg-indigo-600 text-white`}
            onClick={props.onAddAccount}
          >
            Add Account
          </button>
        </>
      }
    >
      <p class="text-sm">
        You haven't connected any cloud accounts yet. Please add an account to start scanning.
      </p>
    </Modal>
  );
}

/**
 * Shown when a scan found nothing. It waits for the scan's failure records: while some resources
 * could not be checked it says how many and why, lists the records, and claims nothing clean.
 */
export function CleanBillDialog(props: { isOpen: boolean; onClose: () => void }) {
  const [failures, setFailures] = useState<CheckFailureRecord[] | null>(null);
  useEffect(() => {
    setFailures(null);
    if (!props.isOpen) return;
    let current = true;
    void latestCheckFailures().then((records) => current && setFailures(records));
    return () => {
      current = false;
    };
  }, [props.isOpen]);
  const titles = useCheckTitles(failures ?? []);
  const view = checkFailuresView(failures ?? [], titles);
  const incomplete = view.headline !== null;
  return (
    <Modal
      isOpen={props.isOpen && failures !== null}
      onClose={props.onClose}
      title=""
      label={incomplete ? (view.headline ?? "") : "Clean Bill of Health!"}
    >
      <div class="flex flex-col items-center gap-3 text-center">
        {incomplete ? (
          <>
            <AlertTriangle size={56} class="text-amber-500" aria-hidden="true" />
            <h2 class="text-xl font-bold" data-testid="scan-incomplete-heading">
              {view.headline}
            </h2>
            <ul
              class="w-full space-y-1 rounded-xl border border-amber-300 bg-amber-50 px-4 py-3 text-left text-xs text-amber-900 dark:border-amber-500/40 dark:bg-amber-500/10 dark:text-amber-200"
              data-testid="check-failures-list"
            >
              {view.lines.map((line, i) => (
                <li key={i}>{failureLineText(line)}</li>
              ))}
            </ul>
            <CheckFailuresPanel view={{ ...view, headline: null }} />
            <p class="text-sm">
              No wasted resources were found among the resources that could be checked.
            </p>
          </>
        ) : (
          <>
            <CheckCircle2 size={56} class="animate-bounce text-emerald-500" />
            <h2 class="text-xl font-bold">Clean Bill of Health!</h2>
            <CheckFailuresPanel view={view} />
            <p class="text-sm">
              We scanned your selected accounts and found <strong>zero</strong> wasted resources
              based on your current scanning rules.
            </p>
          </>
        )}
        <p class="rounded-lg bg-slate-100 p-2 text-xs dark:bg-slate-800">
          Tip: Adjust your <strong>Scanning Rules</strong> in Configuration if you want stricter
          detection.
        </p>
        <button
          type="button"
          class="rounded-full bg-emerald-700 px-6 py-2 text-sm font-semibold text-white"
          onClick={props.onClose}
        >
          {incomplete ? "OK" : "Awesome!"}
        </button>
      </div>
    </Modal>
  );
}
