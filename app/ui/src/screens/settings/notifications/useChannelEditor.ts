import { useState } from "preact/hooks";
import { saveNotificationChannel } from "../../../bridge/commands/notifications";
import {
  buildNotificationChannel,
  validateNotificationChannel,
  type ChannelForm,
} from "../channels";
import { settingsErrorText } from "../model";
import type { SectionProps } from "../section";
import type { ChannelTest } from "./useChannelTest";

/** The channel editor's form: opened empty or from a channel, tested and saved after its checks. */
export function useChannelEditor(
  { reload, showMessage }: Pick<SectionProps, "reload" | "showMessage">,
  runTest: ChannelTest["runTest"],
) {
  const [form, setForm] = useState<ChannelForm | null>(null);
  const [visible, setVisible] = useState(false);
  const [saving, setSaving] = useState(false);
  const [testing, setTesting] = useState(false);

  const set = (patch: Partial<ChannelForm>) => setForm((f) => (f ? { ...f, ...patch } : f));
  const open = (next: ChannelForm) => {
    setVisible(false);
    setForm(next);
  };
  const close = () => {
    setVisible(false);
    setForm(null);
  };

  const save = async () => {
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
      close();
      await reload();
    } catch (error) {
      showMessage(`Error saving channel: ${settingsErrorText(error)}`, "error");
    } finally {
      setSaving(false);
    }
  };

  const test = async () => {
    if (!form) return;
    const problem = validateNotificationChannel(form);
    if (problem) {
      showMessage(problem, "error");
      return;
    }
    setTesting(true);
    await runTest(buildNotificationChannel(form), form.name.trim() || "unsaved channel");
    setTesting(false);
  };

  return {
    form,
    set,
    open,
    close,
    visible,
    toggleVisible: () => setVisible(!visible),
    saving,
    testing,
    save,
    test,
  };
}

export type ChannelEditor = ReturnType<typeof useChannelEditor>;
