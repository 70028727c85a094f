import { Check, CheckCircle, Clock, Loader2, MessageSquare, RefreshCw, Send } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { GuidePanel, primaryButton } from "../components/GuidePanel";
import { MetricCard } from "../components/MetricCard";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import {
  feedbackCounts,
  feedbackNumber,
  newFeedbackRecord,
  readFeedbackHistory,
  statusGroup,
  visibleFeedback,
  writeFeedbackHistory,
  type FeedbackRecord,
  type StatusFilter,
  type TypeFilter,
} from "./feedback/feedback";

interface FormMessage {
  kind: "success" | "error";
  text: string;
}

const selectClass =
  "rounded-lg border border-slate-300 bg-white px-3 py-2 text-sm dark:border-slate-700 dark:bg-slate-950";

function StatusBadge({ status }: { status: string }) {
  const group = statusGroup(status);
  const base = "inline-flex items-center gap-1 rounded-full px-2 py-0.5 text-xs font-semibold";
  if (group === "queued")
    return (
      <span class={`${base} bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-300`}>
        <Clock size={12} /> Queued
      </span>
    );
  if (group === "active")
    return (
      <span class={`${base} bg-blue-100 text-blue-700 dark:bg-blue-500/15 dark:text-blue-300`}>
        <Loader2 size={12} class="animate-spin" /> In Progress
      </span>
    );
  if (group === "released")
    return (
      <span
        class={`${base} bg-emerald-100 text-emerald-700 dark:bg-emerald-500/15 dark:text-emerald-300`}
      >
        <CheckCircle size={12} /> Released
      </span>
    );
  return (
    <span class={`${base} bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300`}>
      {String(status ?? "").toLowerCase()}
    </span>
  );
}

export default function FeedbackManager() {
  const [type, setType] = useState("bug");
  const [message, setMessage] = useState("");
  const [saving, setSaving] = useState(false);
  const [records, setRecords] = useState<FeedbackRecord[]>([]);
  const [unreadable, setUnreadable] = useState(false);
  const [refreshing, setRefreshing] = useState(false);
  const [typeFilter, setTypeFilter] = useState<TypeFilter>("all");
  const [statusFilter, setStatusFilter] = useState<StatusFilter>("all");
  const [formMessage, setFormMessage] = useState<FormMessage | null>(null);

  useEffect(() => {
    try {
      const stored = readFeedbackHistory();
      setRecords(stored.records);
      setUnreadable(stored.unreadable !== null);
    } catch (error) {
      console.error("Failed to read the feedback history:", error);
    }
  }, []);

  const submit = (event: Event) => {
    event.preventDefault();
    if (saving || !message) return;
    setSaving(true);
    setFormMessage(null);
    const next = [newFeedbackRecord(type, message, Date.now()), ...records];
    setRecords(next);
    try {
      writeFeedbackHistory(next);
      setUnreadable(false);
      setMessage("");
      setFormMessage({ kind: "success", text: "Feedback saved locally." });
    } catch (error) {
      console.error("Failed to save feedback:", error);
      setFormMessage({ kind: "error", text: "Failed to save feedback locally." });
    } finally {
      setSaving(false);
    }
  };

  const refresh = () => {
    setRefreshing(true);
    try {
      writeFeedbackHistory(records);
      setUnreadable(false);
    } catch (error) {
      console.error("Failed to write the feedback history:", error);
    }
    setTimeout(() => setRefreshing(false), 250);
  };

  const counts = feedbackCounts(records);
  const visible = visibleFeedback(records, typeFilter, statusFilter);

  return (
    <PageShell>
      <div data-screen="FeedbackManager" class="space-y-6">
        <PageHeader
          title="Feedback"
          subtitle="Submit product issues and workflow requests, then keep a local operating record of what is queued, in progress, or released."
          icon={<MessageSquare size={22} />}
        />
        <div class="grid gap-4 md:grid-cols-3">
          <MetricCard
            label="Queued"
            value={counts.queued}
            hint="New items waiting for triage or confirmation."
            icon={<Clock size={16} />}
          />
          <MetricCard
            label="In Progress"
            value={counts.active}
            hint="Requests already moving through the delivery pipeline."
            icon={<Loader2 size={16} />}
          />
          <MetricCard
            label="Released"
            value={counts.released}
            hint="Local requests that already landed in shipped product behavior."
            icon={<CheckCircle size={16} />}
          />
        </div>
        <GuidePanel
          columns={[
            [
              "Best Use",
              "Use this page for product gaps, UI friction, workflow ideas, and missing operator controls.",
            ],
            [
              "Do Not Use",
              "For startup failures, proxy routing errors, and runtime exits, go to System Logs first.",
            ],
            [
              "Operator Outcome",
              "Each submission stays visible locally so operators can avoid filing the same issue twice.",
            ],
          ]}
        />
        <div class="rounded-2xl border border-slate-200 bg-white p-5 text-sm dark:border-slate-800 dark:bg-slate-900">
          <div class="text-xs font-semibold tracking-wider text-slate-500 dark:text-slate-400 uppercase">
            Support lane
          </div>
          <p class="mt-1 text-slate-700 dark:text-slate-300">
            Use this screen for product gaps and operator friction. Use <strong>System Logs</strong>{" "}
            when startup, proxy, or runtime behavior needs investigation.
          </p>
        </div>
        {unreadable && (
          <div
            role="alert"
            data-testid="feedback-unreadable"
            class="rounded-xl bg-amber-50 px-4 py-3 text-sm text-amber-800 dark:bg-amber-500/10 dark:text-amber-300"
          >
            The stored feedback history could not be read. It is kept as
            vdn_feedback_history_unreadable when the next record is saved.
          </div>
        )}
        <form
          onSubmit={submit}
          class="space-y-4 rounded-2xl border border-slate-200 bg-white p-5 dark:border-slate-800 dark:bg-slate-900"
        >
          <h2 class="font-semibold text-slate-900 dark:text-white">New Submission</h2>
          {formMessage && (
            <div
              role="status"
              data-testid="feedback-message"
              class={`rounded-lg px-3 py-2 text-sm ${formMessage.kind === "success" ? "bg-emerald-50 text-emerald-800 dark:bg-emerald-500/10 dark:text-emerald-300" : "bg-rose-50 text-rose-800 dark:bg-rose-500/10 dark:text-rose-300"}`}
            >
              {formMessage.text}
            </div>
          )}
          <label class="block text-sm">
            <span class="mb-1 block font-medium">Type</span>
            <select
              aria-label="Type"
              class={selectClass}
              value={type}
              onChange={(event) => setType((event.target as HTMLSelectElement).value)}
            >
              <option value="bug">Bug Report</option>
              <option value="feature">Feature Request</option>
              <option value="other">Other</option>
            </select>
          </label>
          <label class="block text-sm">
            <span class="mb-1 block font-medium">Message</span>
            <textarea
              rows={4}
              value={message}
              onInput={(event) => setMessage((event.target as HTMLTextAreaElement).value)}
              placeholder="Describe your issue or idea..."
              class="w-full rounded-lg border border-slate-300 bg-white px-3 py-2 text-sm dark:border-slate-700 dark:bg-slate-950"
            />
          </label>
          <button type="submit" class={primaryButton} disabled={saving || !message}>
            {saving ? <Loader2 size={16} class="animate-spin" /> : <Send size={16} />}
            {saving ? "Sending..." : "Submit Feedback"}
          </button>
        </form>
        <section class="space-y-4 rounded-2xl border border-slate-200 bg-white p-5 dark:border-slate-800 dark:bg-slate-900">
          <div class="flex flex-wrap items-center justify-between gap-3">
            <div>
              <h2 class="font-semibold text-slate-900 dark:text-white">My Submissions</h2>
              <p class="text-sm text-slate-500 dark:text-slate-400" data-testid="feedback-visible">
                {visible.length} visible records after local filters
              </p>
            </div>
            <div class="flex flex-wrap items-center gap-2">
              <select
                aria-label="Type filter"
                class={selectClass}
                value={typeFilter}
                onChange={(event) =>
                  setTypeFilter((event.target as HTMLSelectElement).value as TypeFilter)
                }
              >
                <option value="all">All Types</option>
                <option value="bug">Bug</option>
                <option value="feature">Feature</option>
                <option value="other">Other</option>
              </select>
              <select
                aria-label="Status filter"
                class={selectClass}
                value={statusFilter}
                onChange={(event) =>
                  setStatusFilter((event.target as HTMLSelectElement).value as StatusFilter)
                }
              >
                <option value="all">All Status</option>
                <option value="queued">Queued</option>
                <option value="active">In Progress</option>
                <option value="released">Released</option>
              </select>
              <button
                type="button"
                aria-label="Refresh submissions"
                title="Refresh submissions"
                class="rounded-lg border border-slate-300 p-2 dark:border-slate-700"
                disabled={refreshing}
                onClick={refresh}
              >
                <RefreshCw size={16} class={refreshing ? "animate-spin" : ""} />
              </button>
            </div>
          </div>
          {visible.length === 0 ? (
            <div class="py-8 text-center text-sm text-slate-500 dark:text-slate-400">
              <p>No feedback records match the current filters.</p>
              <p class="mt-1 text-xs">Adjust the filters or create a new submission.</p>
            </div>
          ) : (
            <ul class="space-y-3" data-testid="feedback-list">
              {visible.map((record, index) => (
                <li
                  key={`${record.id}-${index}`}
                  data-feedback-id={record.id}
                  class="rounded-xl border border-slate-200 p-4 dark:border-slate-700"
                >
                  <div class="flex flex-wrap items-center gap-2">
                    <span
                      class={`rounded-full px-2 py-0.5 text-xs font-semibold ${record.type === "bug" ? "bg-rose-100 text-rose-700 dark:bg-rose-500/15 dark:text-rose-300" : "bg-amber-100 text-amber-700 dark:bg-amber-500/15 dark:text-amber-300"}`}
                    >
                      {record.type}
                    </span>
                    <span class="font-mono text-xs text-slate-500 dark:text-slate-400">
                      {feedbackNumber(record)}
                    </span>
                    <StatusBadge status={record.status} />
                  </div>
                  <p class="mt-2 text-sm whitespace-pre-wrap text-slate-700 dark:text-slate-200">
                    {record.message}
                  </p>
                  <div class="mt-2 flex items-center gap-3 text-xs text-slate-500 dark:text-slate-400">
                    <span>{new Date(record.date).toLocaleDateString()}</span>
                    {record.status === "released" && (
                      <span class="inline-flex items-center gap-1 text-emerald-700 dark:text-emerald-400">
                        <Check size={12} /> Implemented
                      </span>
                    )}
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
