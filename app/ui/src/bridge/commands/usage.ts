// Usage events.
import { invoke } from "../ipc";

export const trackEvent = (event: string, meta: Record<string, unknown>) =>
  invoke<void>("track_event", { event, meta });
