import { useState } from "preact/hooks";
import {
  deleteNotificationChannel,
  saveNotificationChannel,
  type NotificationChannel,
} from "../../../bridge/commands/notifications";
import { normalizeNotificationMethod } from "../channels";
import {
  CHANNEL_MAP_KEY,
  normalizeChannelChoices,
  saveAccountMap,
  settingsErrorText,
} from "../model";
import type { SectionProps } from "../section";
import type { ChannelTest } from "./useChannelTest";

/** What the channel list does to a saved channel: pause or enable it, test it, delete it. */
export function useChannelList(
  {
    data,
    setData,
    reload,
    showMessage,
    requestConfirmation,
  }: Pick<SectionProps, "data" | "setData" | "reload" | "showMessage" | "requestConfirmation">,
  runTest: ChannelTest["runTest"],
) {
  const [toggling, setToggling] = useState<string | null>(null);
  const [testingRow, setTestingRow] = useState<string | null>(null);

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

  return { toggling, testingRow, toggleActive, testRow, remove };
}

export type ChannelListActions = ReturnType<typeof useChannelList>;
