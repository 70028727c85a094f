import {
  ClipboardCopy,
  ClipboardList,
  FileDown,
  FileText,
  LifeBuoy,
  MessageSquare,
  RefreshCw,
} from "lucide-preact";
import { useCallback, useEffect, useState } from "preact/hooks";
import {
  getAuditLogs,
  getSupportSnapshot,
  getSystemLogOverview,
  readSystemLogs,
  type SupportSnapshot,
  type SystemLogOverview,
  type SystemLogRecord,
} from "../bridge/commands/logs";
import { GuidePanel, plainButton, primaryButton } from "../components/GuidePanel";
import { MetricCard } from "../components/MetricCard";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { revealExport, saveTextExport } from "../shared/fileExport";
import { useTimedStatus } from "../shared/useTimedStatus";
import { storageKeys } from "../shell/preferences";
import type { NavigationId } from "../shell/navigation";
import { logRowsCsv, logUpdatedText } from "./logs/systemLogs";
import {
  NO_SUBMISSIONS,
  buildSupportSnapshotText,
  feedbackFigures,
  recentSignals,
  signalArea,
  signalWhen,
} from "./support/support";

const TEXT_TYPE = "text/plain;charset=utf-8;";

async function saveAndReveal(text: string, name: string, mediaType = TEXT_TYPE) {
  const path = await saveTextExport(text, name, mediaType);
  if (path) await revealExport(path);
}

function readStoredFeedback(): string | null {
  try {
    return localStorage.getItem(storageKeys.feedbackHistory);
  } catch {
    return null;
  }
}

export default function SupportHubScreen({
  onNavigate,
}: {
  onNavigate?: (id: NavigationId) => void;
}) {
  const [overview, setOverview] = useState<SystemLogOverview | null>(null);
  const [snapshot, setSnapshot] = useState<SupportSnapshot | null>(null);
  const [auditRows, setAuditRows] = useState(0);
  const [auditNotice, setAuditNotice] = useState("");
  const [signals, setSignals] = useState<SystemLogRecord[]>([]);
  const [feedbackCount, setFeedbackCount] = useState(0);
  const [latestFeedback, setLatestFeedback] = useState(NO_SUBMISSIONS);
  const [refreshing, setRefreshing] = useState(false);
  const [status, showStatus] = useTimedStatus();

  const refresh = useCallback(async () => {
    setRefreshing(true);
    const [logOverview, audit, logs, support] = await Promise.allSettled([
      getSystemLogOverview(),
      getAuditLogs(null, null, 1),
      readSystemLogs(),
      getSupportSnapshot(),
    ]);
    try {
      if (logOverview.status === "fulfilled") setOverview(logOverview.value);
      if (support.status === "fulfilled") setSnapshot(support.value);
      if (audit.status === "fulfilled") {
        setAuditRows((audit.value ?? []).length);
        setAuditNotice("");
      } else {
        setAuditRows(0);
        setAuditNotice("Audit Log is currently unavailable.");
      }
      setSignals(logs.status === "fulfilled" ? recentSignals(logs.value.records ?? []) : []);
    } catch (error) {
      console.error("Support hub refresh failed", error);
    }
    const feedback = feedbackFigures(readStoredFeedback());
    setFeedbackCount(feedback.count);
    setLatestFeedback(feedback.latest);
    setRefreshing(false);
  }, []);
  useEffect(() => {
    refresh();
  }, [refresh]);

  const updated = logUpdatedText(overview?.updated_at);
  const snapshotText = () =>
    buildSupportSnapshotText({
      generated: new Date().toLocaleString(),
      snapshot,
      overview,
      updated,
      auditRows,
      feedbackCount,
      latestFeedback,
      signals,
    });
  const copySnapshot = async () => {
    try {
      await navigator.clipboard.writeText(snapshotText());
      showStatus("Support snapshot copied.", 2200);
    } catch {
      showStatus("Copy failed. Please allow clipboard permissions.", 2200);
    }
  };
  const quietly = (label: string, action: () => Promise<unknown>) => () => {
    action().catch((error) => console.warn(`${label} failed:`, error));
  };
  const exportSignalsText = () => {
    const text = signals.map((record) => record.raw).join("\n");
    if (!text.trim()) return Promise.resolve();
    return saveAndReveal(text, "vdn-support-errors.txt");
  };
  const exportSignalsCsv = () => {
    if (signals.length === 0) return Promise.resolve();
    return saveAndReveal(logRowsCsv(signals), "vdn-support-errors.csv", "text/csv;charset=utf-8;");
  };

  const newest = signals[0];
  const signalSummary = newest
    ? `${newest.level.toUpperCase()} · ${signalArea(newest)}`
    : "No recent warning or error lines";
  const lane =
    latestFeedback === NO_SUBMISSIONS ? NO_SUBMISSIONS : latestFeedback.replace(/_/g, " ");
  const navigation: readonly [NavigationId, string, string, preact.ComponentChildren][] = [
    [
      "audit_log",
      "Audit Log",
      "Review who ran scans, triggered cleanups, or changed configuration on this machine.",
      <ClipboardList size={20} />,
    ],
    [
      "system_logs",
      "System Logs",
      "Inspect `vdn.log` for startup failures, proxy problems, update issues, and runtime exits.",
      <FileText size={20} />,
    ],
    [
      "feedback",
      "Feedback",
      "Submit product gaps, workflow friction, and feature requests with local submission history.",
      <MessageSquare size={20} />,
    ],
  ];

  return (
    <PageShell>
      <div data-screen="SupportHubScreen" class="space-y-6">
        <PageHeader
          title="Support Center"
          subtitle="Use the right support surface for operator actions, runtime diagnostics, and product requests."
          icon={<LifeBuoy size={22} />}
          actions={
            <>
              <button type="button" class={plainButton} onClick={refresh} disabled={refreshing}>
                <RefreshCw size={16} class={refreshing ? "animate-spin" : ""} /> Refresh
              </button>
              <button type="button" class={plainButton} onClick={copySnapshot}>
                <ClipboardCopy size={16} /> Copy Snapshot
              </button>
              <button
                type="button"
                class={primaryButton}
                onClick={quietly("Export Snapshot", () =>
                  saveAndReveal(snapshotText(), "vdn-support-snapshot.txt"),
                )}
              >
                <FileDown size={16} /> Export Snapshot
              </button>
            </>
          }
        />
        {status && (
          <div
            role="status"
            data-testid="support-status"
            class="rounded-xl bg-emerald-50 px-4 py-3 text-sm text-emerald-800 dark:bg-emerald-500/10 dark:text-emerald-300"
          >
            {status}
          </div>
        )}
        {auditNotice && (
          <div
            role="alert"
            class="rounded-xl bg-amber-50 px-4 py-3 text-sm text-amber-800 dark:bg-amber-500/10 dark:text-amber-300"
          >
            {auditNotice}
          </div>
        )}
        <div class="grid gap-4 md:grid-cols-3">
          <MetricCard
            label="Audit Rows"
            value={auditRows}
            hint="Most recent operator events available from the local audit store."
          />
          <MetricCard
            label="System Log Errors"
            value={overview?.error_lines ?? 0}
            hint={`${signalSummary} · Updated ${updated}`}
          />
          <MetricCard
            label="Feedback Records"
            value={feedbackCount}
            hint={`Latest local status: ${latestFeedback}`}
          />
        </div>
        <GuidePanel
          columns={[
            [
              "Investigation Flow",
              "Start with System Logs for runtime failures, then use Audit Log to confirm the operator action trail.",
            ],
            [
              "Product Loop",
              "Use Feedback only for product gaps or workflow friction that should be tracked beyond one machine.",
            ],
            ["Latest Local Status", `Feedback lane: ${lane}. Log file updated: ${updated}.`],
          ]}
        />
        <div class="grid gap-4 md:grid-cols-3">
          {navigation.map(([id, title, text, icon]) => (
            <button
              type="button"
              key={id}
              onClick={() => onNavigate?.(id)}
              class="rounded-2xl border border-slate-200 bg-white p-5 text-left hover:border-indigo-400 dark:border-slate-800 dark:bg-slate-900"
            >
              <div class="text-indigo-600 dark:text-indigo-300">{icon}</div>
              <div class="mt-2 font-semibold text-slate-900 dark:text-white">{title}</div>
              <p class="mt-1 text-sm text-slate-500 dark:text-slate-400">{text}</p>
            </button>
          ))}
        </div>
        <section class="space-y-3 rounded-2xl border border-slate-200 bg-white p-5 dark:border-slate-800 dark:bg-slate-900">
          <div class="flex flex-wrap items-center justify-between gap-2">
            <div>
              <h2 class="font-semibold text-slate-900 dark:text-white">Recent Runtime Signals</h2>
              <p class="text-sm text-slate-500 dark:text-slate-400">
                Latest warning and error lines from `vdn.log`. Use this preview before opening the
                full system log screen.
              </p>
            </div>
            <div class="flex gap-2">
              <button type="button" class={plainButton} onClick={() => onNavigate?.("system_logs")}>
                Open System Logs
              </button>
              <button
                type="button"
                class={plainButton}
                disabled={signals.length === 0}
                onClick={quietly("Export TXT", exportSignalsText)}
              >
                Export TXT
              </button>
              <button
                type="button"
                class={plainButton}
                disabled={signals.length === 0}
                onClick={quietly("Export CSV", exportSignalsCsv)}
              >
                Export CSV
              </button>
            </div>
          </div>
          {signals.length === 0 ? (
            <p class="text-sm text-slate-500">
              No recent warning or error lines found in the active system log.
            </p>
          ) : (
            <ul class="space-y-2" data-testid="support-signals">
              {signals.map((record) => (
                <li
                  key={record.line_number}
                  data-line={record.line_number}
                  class="rounded-lg border border-slate-200 px-3 py-2 dark:border-slate-700"
                >
                  <div class="text-xs font-semibold tracking-wider uppercase">
                    <span class={record.level === "error" ? "text-rose-600" : "text-amber-600"}>
                      {record.level}
                    </span>{" "}
                    · {signalArea(record)} · {signalWhen(record)}
                  </div>
                  <div class="font-mono text-xs break-all whitespace-pre-wrap">
                    {record.message || record.raw}
                  </div>
                </li>
              ))}
            </ul>
          )}
        </section>
      </div>
    </PageShell>
  );
}
