import type { ComponentChildren } from "preact";
import type { ProxyProfile } from "../../../bridge/commands/proxies";
import { Modal } from "../../../components/Modal";
import {
  NOTIFICATION_METHODS,
  normalizeNotificationMethod,
  normalizeTriggerMode,
  sanitizeFindingsThreshold,
  sanitizeSavingsThreshold,
  type ChannelForm,
} from "../channels";
import {
  inputClass,
  labelClass,
  primaryButton,
  ProxyChoiceOptions,
  RevealInput,
  secondaryButton,
  Spinner,
  Switch,
  value,
} from "../controls";
import type { ChannelEditor } from "./useChannelEditor";

interface ChannelEditorDialogProps {
  editor: ChannelEditor;
  proxies: ProxyProfile[];
  /** The last test's panel, shown under the form. */
  feedback: ComponentChildren;
}

/** The editor of one channel: name, method, state, trigger, proxy and the method's own fields. */
export function ChannelEditorDialog({ editor, proxies, feedback }: ChannelEditorDialogProps) {
  const { form, set } = editor;
  if (!form) return null;
  const method = normalizeNotificationMethod(form.method);
  const secretField = (label: string, key: "token", placeholder: string) => (
    <div>
      <label class={labelClass} for={`notif-${key}`}>
        {label}
      </label>
      <RevealInput
        id={`notif-${key}`}
        value={form[key]}
        onInput={(text: string) => set({ [key]: text })}
        placeholder={placeholder}
        visible={editor.visible}
        onToggle={editor.toggleVisible}
        titles={["Show secrets", "Hide secrets"]}
      />
    </div>
  );
  const textField = (label: string, key: keyof ChannelForm, placeholder: string, type = "text") => (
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
    <Modal isOpen onClose={editor.close} title={form.id ? "Edit Channel" : "Add Channel"}>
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
            <ProxyChoiceOptions proxies={proxies} />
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
            disabled={editor.saving || editor.testing}
            onClick={editor.test}
          >
            {editor.testing && <Spinner />}
            {editor.testing ? "Testing..." : "Send Test Notification"}
          </button>
          <button type="button" class={secondaryButton} onClick={editor.close}>
            Cancel
          </button>
          <button
            type="button"
            class={primaryButton}
            disabled={editor.saving}
            onClick={editor.save}
          >
            {editor.saving && <Spinner />}
            Save Channel
          </button>
        </div>
        <p class="text-xs text-slate-500">
          Testing notification does not save the channel. Save the channel after a successful test.
        </p>
        {feedback}
      </div>
    </Modal>
  );
}
