import type { ComponentChildren } from "preact";
import type { DataFileStatus } from "../bridge/commands/dataFile";
import { useDataFileStatus } from "./useDataFileStatus";

/**
 * The screens, or in their place what the data file's status calls for: while another program
 * holds the file's lock, a strip above them; once the file opens after that wait, the screens
 * start afresh (`children` gets a new generation); when it cannot be opened, the problem alone.
 */
export function DataFileGate({
  children,
}: {
  children: (generation: number) => ComponentChildren;
}) {
  const { status, reopened } = useDataFileStatus();
  if (status?.state === "unavailable") return <DataFileProblem status={status} />;
  return (
    <>
      {status?.state === "waiting" && <DataFileWaiting status={status} />}
      {children(reopened)}
    </>
  );
}

/**
 * Shown in place of the screens when the data file cannot be opened: that it cannot, why, and
 * where it is. The program has left the file as it is, so nothing in it is lost.
 */
export function DataFileProblem({ status }: { status: DataFileStatus }) {
  return (
    <section
      class="mx-auto max-w-3xl space-y-4 px-8 py-12"
      data-testid="data-file-problem"
      aria-labelledby="data-file-problem-title"
    >
      <h1
        id="data-file-problem-title"
        class="text-2xl font-semibold text-rose-700 dark:text-rose-300"
      >
        The data file cannot be opened
      </h1>
      <div
        role="alert"
        class="space-y-3 rounded-xl bg-rose-50 px-4 py-3 text-sm text-rose-800 dark:bg-rose-500/10 dark:text-rose-200"
      >
        <p>
          <span class="font-semibold">Why: </span>
          <span data-testid="data-file-reason">{status.reason || "The reason is not known."}</span>
        </p>
        <p>
          <span class="font-semibold">Where: </span>
          <code class="break-all" data-testid="data-file-path">
            {status.path}
          </code>
        </p>
      </div>
      <p class="text-sm text-slate-600 dark:text-slate-300">
        Veydrin has left the file exactly as it is and shows no figures without it. Restore the file
        from a backup or move it aside, then start Veydrin again.
      </p>
    </section>
  );
}

/** A strip above the screens while another program holds the data file's lock. */
export function DataFileWaiting({ status }: { status: DataFileStatus }) {
  return (
    <div
      class="border-b border-amber-200 bg-amber-50 px-8 py-2 text-xs font-medium text-amber-800 dark:border-amber-900/60 dark:bg-amber-950/40 dark:text-amber-200"
      role="status"
      data-testid="data-file-waiting"
    >
      Waiting for the data file: another program is using it ({status.path}). Veydrin opens it as
      soon as it is free.
    </div>
  );
}
