import { Mail, MessageCircle, Send, Webhook, Zap } from "lucide-preact";
import type { NotificationChannel } from "../../../bridge/commands/notifications";
import type { ProxyProfile } from "../../../bridge/commands/proxies";
import {
  normalizeNotificationMethod,
  normalizeTriggerMode,
  proxySelectionLabel,
  thresholdLabel,
  triggerLabel,
} from "../channels";
import { cardClass, EditDeleteButtons, secondaryButton, Spinner, Switch } from "../controls";
import type { ChannelListActions } from "./useChannelList";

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

interface ChannelListProps {
  channels: readonly NotificationChannel[];
  proxies: ProxyProfile[];
  actions: ChannelListActions;
  onEdit: (channel: NotificationChannel) => void;
}

/** The saved channels: method, state, route and trigger, with their switches and buttons. */
export function ChannelList({ channels, proxies, actions, onEdit }: ChannelListProps) {
  if (channels.length === 0) {
    return (
      <p class={`${cardClass} text-sm text-slate-500`}>No notification channels configured.</p>
    );
  }
  const { toggling, testingRow } = actions;
  return (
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
                  {proxySelectionLabel(channel.proxy_profile_id, proxies)}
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
                onChange={() => void actions.toggleActive(channel)}
              >
                {toggling === channel.id ? "Updating..." : channel.is_active ? "On" : "Off"}
              </Switch>
              <button
                type="button"
                class={secondaryButton}
                title="Send Test Notification"
                disabled={testingRow === channel.id}
                onClick={() => void actions.testRow(channel)}
              >
                {testingRow === channel.id ? <Spinner /> : <Send size={14} />}
                {testingRow === channel.id ? "Testing..." : "Send Test"}
              </button>
              <EditDeleteButtons
                name={channel.name}
                onEdit={() => onEdit(channel)}
                onDelete={() => actions.remove(channel)}
              />
            </div>
          </li>
        );
      })}
    </ul>
  );
}
