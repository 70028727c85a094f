import type { Bridge, EventHandler } from "./bridge";

// The test harness's bridge: POST /ipc/{command} answers 200 with the result or 400 with the
// error text as a JSON string; GET /events streams back-end events as server-sent events.

async function readError(response: Response): Promise<string> {
  const text = await response.text();
  try {
    const parsed: unknown = JSON.parse(text);
    return typeof parsed === "string" ? parsed : text;
  } catch {
    return text || `HTTP ${response.status}`;
  }
}

export function httpBridge(base = ""): Bridge {
  let source: EventSource | null = null;
  const eventSource = () => (source ??= new EventSource(`${base}/events`));

  return {
    async invoke(command, args) {
      let response: Response;
      try {
        response = await fetch(`${base}/ipc/${encodeURIComponent(command)}`, {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          body: JSON.stringify(args),
        });
      } catch (error) {
        throw String(error);
      }
      if (!response.ok) throw await readError(response);
      return response.json();
    },
    listen(event, handler: EventHandler) {
      const onMessage = (message: MessageEvent) => {
        let payload: unknown = null;
        try {
          payload = message.data ? JSON.parse(message.data) : null;
        } catch {
          payload = message.data;
        }
        handler(payload);
      };
      eventSource().addEventListener(event, onMessage as EventListener);
      return () => source?.removeEventListener(event, onMessage as EventListener);
    },
    async appVersion() {
      const response = await fetch(`${base}/version`);
      if (!response.ok) throw await readError(response);
      return String(await response.json());
    },
  };
}
