import {
  AlertTriangle,
  Bell,
  CheckCircle2,
  Mail,
  MessageCircle,
  Network,
  Plus,
  Send,
  Webhook,
  Zap,
} from "lucide-preact";
import { useState } from "preact/hooks";
import {
  deleteNotificationChannel,
  saveNotificationChannel,
  testNotificationChannel,
} from "../../bridge/commands/notifications";
import { MetricCard } from "../../components/MetricCard";
import { Modal } from "../../components/Modal";
import {
  buildNotificationChannel,
  channelFormOf,
  classifyNotificationTestError,
  emptyChannelForm,
  NOTIFICATION_METHODS,
  normalizeNotificationMethod,
  normalizeTriggerMode,
  proxySelectionLabel,
  sanitizeFindingsThreshold,
  sanitizeSavingsThreshold,
  thresholdLabel,
  triggerLabel,
  validateNotificationChannel,
  type ChannelForm,
} from "./channels";
import {
  cardClass,
  EditDeleteButtons,
  inputClass,
  labelClass,
  primaryButton,
  ProxyChoiceOptions,
  RevealInput,
  SectionHeading,
  secondaryButton,
  Spinner,
  Switch,
  value,
} from "./controls";
import {
  CHANNEL_MAP_KEY,
  normalizeChannelChoices,
  proxyBackedChannelCount,
  saveAccountMap,
  settingsErrorText,
  type NotificationChannel,
} from "./model";
import type { SectionProps } from "./section";

interface Feedback {
  kind: "success" | "error";
  title: string;
  details: string;
}

const methodIcon = (method: string) => {
  switch (normalizeNotificationMethod(method)) {
    case "email":
      return <Mail size={18} />;
    case "telegram":
    case "whatsapp":
      return <MessageCircle size={18} />;
    case "slack":
      return <Zap size={18} />;
    default:
      return <Webhook size={18} />;
  }
};

export function ChannelsSection({
  data,
  setData,
  reload,
  showMessage,
  requestConfirmation,
}: SectionProps) {
  const channels = data.channels;
  const [feedback, setFeedback] = useState<Feedback | null>(null);
  const [toggling, setToggling] = useState<string | null>(null);
  const [testingRow, setTestingRow] = useState<string | null>(null);
  const [form, setForm] = useState<ChannelForm | null>(null);
  const [visible, setVisible] = useState(false);
  const [saving, setSaving] = useState(false);
  const [editorTesting, setEditorTesting] = useState(false);

  const set = (patch: Partial<ChannelForm>) => setForm((f) => (f ? { ...f, ...patch } : f));

  const toggleActive = async (channel: NotificationChannel) => {
    setToggling(channel.id);
    const next = {
      ...channel,
      method: normalizeNotificationMethod(channel.method),
      is_active: !channel.is_active,
    };
    try {
      await saveNotificationChannel(next);
      setData((d) => ({ ...d, channels: d.channels.map((c) => (c.id === channel.id ? next : c)) }));
      showMessage(`${next.is_active ? "Channel enabled" : "Channel paused"}: ${channel.name}`);
    } catch (error) {
      showMessage(`Failed to update channel status: ${settingsErrorText(error)}`, "error");
    } finally {
      setToggling(null);
    }
  };

  const runTest = async (channel: NotificationChannel, shownName: string) => {
    try {
      const answer = await testNotificationChannel(channel);
      const name = answer.channel_name ?? shownName;
      if (answer.ok) {
        setFeedback({
          kind: "success",
          title: `Notification test sent (${name})`,
          details: answer.message ?? "",
        });
        showMessage("Test notification sent!");
      } else {
        setFeedback({
          kind: "error",
          title: `Notification test failed (${name})`,
          details: answer.message ?? "",
        });
        showMessage("Notification test failed. See details in Notifications.", "error", 0);
      }
    } catch (error) {
      setFeedback({
        kind: "error",
        title: `Notification test failed (${shownName})`,
        details: classifyNotificationTestError(settingsErrorText(error)),
      });
      showMessage("Notification test failed. See details in Notifications.", "error", 0);
    }
  };

  const testRow = async (channel: NotificationChannel) => {
    setTestingRow(channel.id);
    await runTest(channel, channel.name);
    setTestingRow(null);
  };

  const remove = (channel: NotificationChannel) =>
    requestConfirmation({
      title: "Delete Notification Channel",
      message: "Delete this notification channel?",
      confirmLabel: "Delete",
      destructive: true,
      action: async () => {
        try {
          await deleteNotificationChannel(channel.id);
          const entries: Record<string, string[]> = {};
          let changed = false;
          for (const [account, list] of Object.entries(data.channelMap.entries)) {
            const normalized = normalizeChannelChoices(list);
            const kept = normalized.filter((id) => id !== channel.id);
            if (kept.length !== normalized.length) changed = true;
            if (kept.length > 0) entries[account] = kept;
          }
          if (changed) await saveAccountMap(CHANNEL_MAP_KEY, { ...data.channelMap, entries });
          await reload();
          showMessage("Channel deleted");
        } catch (error) {
          showMessage(`Error deleting: ${settingsErrorText(error)}`, "error");
        }
      },
    });

  const closeEditor = () => {
    setVisible(false);
    setForm(null);
  };

  const saveForm = async () => {
    if (!form) return;
    const problem = validateNotificationChannel(form);
    if (problem) {
      showMessage(problem, "error");
      return;
    }
    setSaving(true);
    try {
      await saveNotificationChannel(buildNotificationChannel(form));
      showMessage("Notification channel saved!");
      closeEditor();
      await reload();
    } catch (error) {
      showMessage(`Error saving channel: ${settingsErrorText(error)}`, "error");
    } finally {
      setSaving(false);
    }
  };

  const testForm = async () => {
    if (!form) return;
    const problem = validateNotificationChannel(form);
    if (problem) {
      showMessage(problem, "error");
      return;
    }
    setEditorTesting(true);
    await runTest(buildNotificationChannel(form), form.name.trim() || "unsaved channel");
    setEditorTesting(false);
  };

  const feedbackPanel = feedback && (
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
      <button type="button" class={secondaryButton} onClick={() => setFeedback(null)}>
        Dismiss
      </button>
    </div>
  );

  const method = form ? normalizeNotificationMethod(form.method) : "slack";
  const secretField = (label: string, key: "token", placeholder: string) =>
    form && (
      <div>
        <label class={labelClass} for={`notif-${key}`}>
          {label}
        </label>
        <RevealInput
          id={`notif-${key}`}
          value={form[key]}
          onInput={(text: string) => set({ [key]: text })}
          placeholder={placeholder}
          visible={visible}
          onToggle={() => setVisible(!visible)}
          titles={["Show secrets", "Hide secrets"]}
        />
      </div>
    );
  const textField = (label: string, key: keyof ChannelForm, placeholder: string, type = "text") =>
    form && (
      <div>
        <label class={labelClass} for={`notif-${key}`}>
          {label}
        </label>
        <input
          id={`notif-${key}`}
          type={type}
          class={inputClass}
          placeholder={placeholder}
          value={String(form[key])}
          onInput={(e) => set({ [key]: value(e) })}
        />
      </div>
    );

  return (
    <section class="space-y-6" data-section-body="notifications">
      <div class="grid gap-4 md:grid-cols-3">
        <MetricCard
          label="Channels"
          value={channels.length}
          hint="Total configured destinations"
          icon={<Bell size={18} />}
        />
        <MetricCard
          label="Active"
          value={channels.filter((c) => c.is_active).length}
          hint="Channels enabled for delivery"
          icon={<CheckCircle2 size={18} />}
        />
        <MetricCard
          label="Proxy-backed"
          value={proxyBackedChannelCount(channels)}
          hint="Channels using a named proxy profile"
          icon={<Network size={18} />}
        />
      </div>
      <SectionHeading
        title="Alert Channels"
        text="Configure where you want to receive alerts."
        actions={
          <button
            type="button"
            class={primaryButton}
            onClick={() => {
              setVisible(false);
              setForm(emptyChannelForm());
            }}
          >
            <Plus size={16} /> Add Channel
          </button>
        }
      />
      {channels.length === 0 ? (
        <p class={`${cardClass} text-sm text-slate-500`}>No notification channels configured.</p>
      ) : (
        <ul class="space-y-3">
          {channels.map((channel) => {
            const trigger = normalizeTriggerMode(channel.trigger_mode);
            return (
              <li
                key={channel.id}
                data-channel={channel.name}
                class={`${cardClass} flex flex-wrap items-center justify-between gap-3`}
              >
                <div class="flex min-w-0 items-start gap-3">
                  <div class="mt-1 text-slate-500">{methodIcon(channel.method)}</div>
                  <div class="min-w-0 text-sm">
                    <div class="font-semibold text-slate-900 dark:text-white">{channel.name}</div>
                    <div class="text-xs text-slate-500">
                      {normalizeNotificationMethod(channel.method)} •{" "}
                      {channel.is_active ? "Enabled" : "Paused"} •{" "}
                      {proxySelectionLabel(channel.proxy_profile_id, data.proxies)}
                    </div>
                    <div class="text-xs text-slate-500">
                      Trigger: {triggerLabel(trigger)}
                      {trigger === "waste_only" && <> • Thresholds: {thresholdLabel(channel)}</>}
                    </div>
                  </div>
                </div>
                <div class="flex items-center gap-2">
                  <Switch
                    checked={channel.is_active}
                    label={`Active: ${channel.name}`}
                    title={channel.is_active ? "Pause channel" : "Enable channel"}
                    disabled={toggling === channel.id}
                    onChange={() => void toggleActive(channel)}
                  >
                    {toggling === channel.id ? "Updating..." : channel.is_active ? "On" : "Off"}
                  </Switch>
                  <button
                    type="button"
                    class={secondaryButton}
                    title="Send Test Notification"
                    disabled={testingRow === channel.id}
                    onClick={() => void testRow(channel)}
                  >
                    {testingRow === channel.id ? <Spinner /> : <Send size={14} />}
                    {testingRow === channel.id ? "Testing..." : "Send Test"}
                  </button>
                  <EditDeleteButtons
                    name={channel.name}
                    onEdit={() => {
                      setVisible(false);
                      setForm(channelFormOf(channel));
                    }}
                    onDelete={() => remove(channel)}
                  />
                </div>
              </li>
            );
          })}
        </ul>
      )}
      {!form && feedbackPanel}
      {form && (
        <Modal isOpen onClose={closeEditor} title={form.id ? "Edit Channel" : "Add Channel"}>
          <div class="space-y-3" data-testid="channel-editor">
            {textField("Channel Name", "name", "e.g. DevOps Slack")}
            <div>
              <label class={labelClass} for="notif-method">
                Method
              </label>
              <select
                id="notif-method"
                class={inputClass}
                value={method}
                onChange={(e) => set({ method: value(e) })}
              >
                {NOTIFICATION_METHODS.map((m) => (
                  <option key={m.value} value={m.value}>
                    {m.label}
                  </option>
                ))}
              </select>
            </div>
            <div>
              <span class={labelClass}>Channel Status</span>
              <Switch
                checked={form.is_active}
                label="Channel Status"
                onChange={(on) => set({ is_active: on })}
              >
                {form.is_active ? "Enabled (send during scans)" : "Paused (kept but not used)"}
              </Switch>
            </div>
            <div>
              <label class={labelClass} for="notif-trigger">
                Trigger Policy
              </label>
              <select
                id="notif-trigger"
                class={inputClass}
                value={normalizeTriggerMode(form.trigger_mode)}
                onChange={(e) => set({ trigger_mode: value(e) })}
              >
                <option value="scan_complete">Scan Complete</option>
                <option value="waste_only">Only When Waste Found</option>
              </select>
              <p class="mt-1 text-xs text-slate-500">
                Set this channel to notify after each scan or only when waste is detected.
              </p>
            </div>
            {normalizeTriggerMode(form.trigger_mode) === "waste_only" && (
              <div class="grid grid-cols-2 gap-2">
                <div>
                  <label class={labelClass} for="notif-min-savings">
                    Min Savings (Optional)
                  </label>
                  <input
                    id="notif-min-savings"
                    type="number"
                    min="0"
                    step="0.01"
                    placeholder="e.g. 20"
                    class={inputClass}
                    value={form.min_savings}
                    onInput={(e) => set({ min_savings: sanitizeSavingsThreshold(value(e)) })}
                  />
                </div>
                <div>
                  <label class={labelClass} for="notif-min-findings">
                    Min Findings (Optional)
                  </label>
                  <input
                    id="notif-min-findings"
                    type="number"
                    min="0"
                    step="1"
                    placeholder="e.g. 3"
                    class={inputClass}
                    value={form.min_findings}
                    onInput={(e) => set({ min_findings: sanitizeFindingsThreshold(value(e)) })}
                  />
                </div>
              </div>
            )}
            <div>
              <label class={labelClass} for="notif-proxy">
                Proxy
              </label>
              <select
                id="notif-proxy"
                class={inputClass}
                value={form.proxy}
                onChange={(e) => set({ proxy: value(e) })}
              >
                <ProxyChoiceOptions proxies={data.proxies} />
              </select>
              <p class="mt-1 text-xs text-slate-500">
                Choose a dedicated proxy for this channel, or send directly.
              </p>
            </div>
            {method === "telegram" && (
              <>
                {secretField("Bot Token", "token", "123456789:ABCdefGhIJKlmNoPQRstuVWxyz")}
                {textField("Chat ID", "chat_id", "-100123456789")}
              </>
            )}
            {method === "whatsapp" && (
              <>
                {secretField("Access Token", "token", "EAAG...")}
                {textField("Phone Number ID", "phone_id", "100609...")}
                {textField("To Phone Number", "to_phone", "15551234567")}
              </>
            )}
            {method === "email" && (
              <div>
                <label class={labelClass} for="notif-email">
                  Email Recipients
                </label>
                <textarea
                  id="notif-email"
                  rows={4}
                  class={inputClass}
                  placeholder="ops@example.com, finance@example.com"
                  value={form.email_to}
                  onInput={(e) => set({ email_to: value(e) })}
                />
                <p class="mt-1 text-xs text-slate-500">
                  Enter one or multiple recipients, separated by commas or new lines.
                </p>
              </div>
            )}
            {(method === "slack" || method === "webhook") &&
              textField("Webhook URL", "url", "https://...", "url")}
            <div class="flex flex-wrap justify-end gap-2 pt-2">
              <button
                type="button"
                class={secondaryButton}
                disabled={saving || editorTesting}
                onClick={testForm}
              >
                {editorTesting && <Spinner />}
                {editorTesting ? "Testing..." : "Send Test Notification"}
              </button>
              <button type="button" class={secondaryButton} onClick={closeEditor}>
                Cancel
              </button>
              <button type="button" class={primaryButton} disabled={saving} onClick={saveForm}>
                {saving && <Spinner />}
                Save Channel
              </button>
            </div>
            <p class="text-xs text-slate-500">
              Testing notification does not save the channel. Save the channel after a successful
              test.
            </p>
            {feedbackPanel}
          </div>
        </Modal>
      )}
    </section>
  );
}
