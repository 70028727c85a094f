import { afterEach, describe, expect, it } from "vitest";
import { setBridge } from "../bridge/ipc";
import { emit, listen, type AppEvent } from "./event";

afterEach(() => setBridge(null));

describe("events", () => {
  it("delivers page and back-end events to every subscriber until it unsubscribes", async () => {
    const backEnd = new Map<string, (payload: unknown) => void>();
    setBridge({
      invoke: async () => null,
      listen: (event, handler) => {
        backEnd.set(event, handler);
        return () => backEnd.delete(event);
      },
      appVersion: async () => "0",
    });
    const seen: AppEvent[] = [];
    const stopA = await listen("scan-progress", (event) => seen.push(event));
    await listen("scan-progress", (event) => seen.push(event));
    backEnd.get("scan-progress")!({ current: 1, total: 3, message: "AWS" });
    expect(seen).toHaveLength(2);
    expect(seen[0]).toEqual({
      event: "scan-progress",
      payload: { current: 1, total: 3, message: "AWS" },
    });

    stopA();
    await emit("scan-progress");
    expect(seen).toHaveLength(3);
    expect(seen[2].payload).toBeNull();
  });
});
