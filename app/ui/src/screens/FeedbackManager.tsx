import { CheckCircle, Clock, Loader2, MessageSquare } from "lucide-preact";
import { GuidePanel } from "../components/GuidePanel";
import { MetricCard } from "../components/MetricCard";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";
import { FeedbackForm } from "./feedback/FeedbackForm";
import { FeedbackList } from "./feedback/FeedbackList";
import { feedbackCounts } from "./feedback/feedback";
import { useFeedbackHistory } from "./feedback/useFeedbackHistory";

export default function FeedbackManager() {
  const { records, unreadable, refreshing, add, refresh } = useFeedbackHistory();
  const counts = feedbackCounts(records);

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
        <FeedbackForm add={add} />
        <FeedbackList records={records} refreshing={refreshing} refresh={refresh} />
      </div>
    </PageShell>
  );
}
