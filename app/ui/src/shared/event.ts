import { bridgeListen } from "../bridge/ipc";
import type { Unlisten } from "../bridge/bridge";

export interface AppEvent<T = unknown> {
  event: string;
  payload: T;
}
export type AppEventHandler<T = unknown> = (event: AppEvent<T>) => void;

// Subscribers of each event name, whichever side emits it: the back end through the bridge,
// or the page itself through `emit` (for example "settings-changed").
const subscribers = new Map<string, Set<AppEventHandler>>();
const backEnd = new Map<string, Promise<Unlisten | null>>();

function dispatch(event: string, payload: unknown): void {
  for (const handler of [...(subscribers.get(event) ?? [])]) {
    try {
      handler({ event, payload });
    } catch (error) {
      console.error(`Handler of "${event}" failed:`, error);
    }
  }
}

/** Subscribes to a named event; resolves to the unsubscribe operation. */
export async function listen<T = unknown>(
  event: string,
  handler: AppEventHandler<T>,
): Promise<Unlisten> {
  let set = subscribers.get(event);
  if (!set) subscribers.set(event, (set = new Set()));
  set.add(handler as AppEventHandler);
  if (!backEnd.has(event)) {
    backEnd.set(
      event,
      Promise.resolve()
        .then(() => bridgeListen(event, (payload) => dispatch(event, payload)))
        .catch((error) => {
          console.error(`Cannot subscribe to "${event}":`, error);
          return null;
        }),
    );
  }
  await backEnd.get(event);
  return () => {
    set.delete(handler as AppEventHandler);
  };
}

/** Sends a named event with an optional payload to every subscriber of this page. */
export async function emit(event: string, payload: unknown = null): Promise<void> {
  dispatch(event, payload);
}
