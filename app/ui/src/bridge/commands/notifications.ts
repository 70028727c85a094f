// Notification channels.
import { invoke } from "../ipc";

export interface NotificationChannel {
  id: string;
  name: string;
  method: string;
  config: string;
  is_active: boolean;
  proxy_profile_id?: string | null;
  trigger_mode?: string | null;
  min_savings?: number | null;
  min_findings?: number | null;
}

export interface ChannelTestAnswer {
  ok: boolean;
  channel_name?: string;
  message?: string;
}

export const listNotificationChannels = () =>
  invoke<NotificationChannel[] | null>("list_notification_channels");

export const saveNotificationChannel = (channel: NotificationChannel) =>
  invoke<void>("save_notification_channel", { channel });

export const deleteNotificationChannel = (id: string) =>
  invoke<void>("delete_notification_channel", { id });

export const testNotificationChannel = (channel: NotificationChannel) =>
  invoke<ChannelTestAnswer>("test_notification_channel", { channel });
