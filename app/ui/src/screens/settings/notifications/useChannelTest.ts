import { useState } from "preact/hooks";
import {
  testNotificationChannel,
  type NotificationChannel,
} from "../../../bridge/commands/notifications";
import { classifyNotificationTestError } from "../channels";
import { settingsErrorText } from "../model";
import type { SectionProps } from "../section";

export interface TestFeedback {
  kind: "success" | "error";
  title: string;
  details: string;
}

/** A test notification of a saved or unsaved channel, and the panel that reports how it went. */
export function useChannelTest(showMessage: SectionProps["showMessage"]) {
  const [feedback, setFeedback] = useState<TestFeedback | null>(null);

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

  return { feedback, dismiss: () => setFeedback(null), runTest };
}

export type ChannelTest = ReturnType<typeof useChannelTest>;
