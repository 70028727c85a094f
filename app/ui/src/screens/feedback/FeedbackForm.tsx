import { Loader2, Send } from "lucide-preact";
import { useState } from "preact/hooks";
import { primaryButton } from "../../components/GuidePanel";
import { newFeedbackRecord, type FeedbackRecord } from "./feedback";
import { selectClass } from "./selectClass";

interface FormMessage {
  kind: "success" | "error";
  text: string;
}

/** A new submission: its type and message, saved through `add` (false when it could not be). */
export function FeedbackForm({ add }: { add: (record: FeedbackRecord) => boolean }) {
  const [type, setType] = useState("bug");
  const [message, setMessage] = useState("");
  const [saving, setSaving] = useState(false);
  const [formMessage, setFormMessage] = useState<FormMessage | null>(null);

  const submit = (event: Event) => {
    event.preventDefault();
    if (saving || !message) return;
    setSaving(true);
    setFormMessage(null);
    if (add(newFeedbackRecord(type, message, Date.now()))) {
      setMessage("");
      setFormMessage({ kind: "success", text: "Feedback saved locally." });
    } else {
      setFormMessage({ kind: "error", text: "Failed to save feedback locally." });
    }
    setSaving(false);
  };

  return (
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
  );
}
