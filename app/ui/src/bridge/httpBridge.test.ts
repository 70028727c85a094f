import { afterEach, describe, expect, it, vi } from "vitest";
import { httpBridge } from "./httpBridge";
import { windowBridge } from "./windowBridge";

afterEach(() => vi.unstubAllGlobals());

describe("HTTP bridge", () => {
  it.each([
    [200, "application/json", '{"a":1}', { ok: { a: 1 } }],
    [400, "application/json", '"Account not found"', { error: "Account not found" }],
    [400, "text/plain", "plain failure", { error: "plain failure" }],
    [500, "text/plain", "", { error: "HTTP 500" }],
  ])("answers %d %s %j", async (status, type, body, expected) => {
    const fetch = vi.fn(
      async () => new Response(body, { status, headers: { "Content-Type": type } }),
    );
    vi.stubGlobal("fetch", fetch);
    const outcome = await httpBridge()
      .invoke("get_setting", { key: "currency" })
      .then(
        (ok) => ({ ok }),
        (error) => ({ error }),
      );
    expect(outcome).toEqual(expected);
    expect(fetch).toHaveBeenCalledWith("/ipc/get_setting", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: '{"key":"currency"}',
    });
  });

  it("passes server-sent events to their subscribers until they unsubscribe", () => {
    const sources: FakeEventSource[] = [];
    class FakeEventSource extends EventTarget {
      constructor(readonly url: string) {
        super();
        sources.push(this);
      }
    }
    vi.stubGlobal("EventSource", FakeEventSource);
    const bridge = httpBridge();
    const seen: unknown[] = [];
    const stop = bridge.listen("scan-progress", (payload) => seen.push(payload)) as () => void;
    bridge.listen("other", () => seen.push("wrong"));
    expect(sources.map((source) => source.url)).toEqual(["/events"]);

    const send = (data: string) =>
      sources[0].dispatchEvent(new MessageEvent("scan-progress", { data }));
    send('{"current":1,"total":2,"message":"AWS"}');
    send("");
    stop();
    send('{"current":2}');
    expect(seen).toEqual([{ current: 1, total: 2, message: "AWS" }, null]);
  });
});

describe("window bridge", () => {
  it("hands handlers the event's payload and reads the version", async () => {
    const handlers: ((message: { event: string; payload: unknown }) => void)[] = [];
    const bridge = windowBridge({
      invoke: async (command, args) => ({ command, args }),
      listen: async (_event, handler) => {
        handlers.push(handler);
        return () => {};
      },
      emit: async () => null,
      version: async () => "3.1.1",
    });
    const seen: unknown[] = [];
    await bridge.listen("scan-progress", (payload) => seen.push(payload));
    handlers[0]({ event: "scan-progress", payload: { current: 3 } });
    expect(seen).toEqual([{ current: 3 }]);
    expect(await bridge.appVersion()).toBe("3.1.1");
    expect(await bridge.invoke("x", { a: 1 })).toEqual({ command: "x", args: { a: 1 } });
  });
});
