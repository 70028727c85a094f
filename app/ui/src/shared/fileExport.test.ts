// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setBridge } from "../bridge/ipc";
import { revealExport, saveBlobExport, saveTextExport } from "./fileExport";

const calls: { command: string; args: Record<string, unknown> }[] = [];
let answer: (command: string) => unknown;

beforeEach(() => {
  calls.length = 0;
  setBridge({
    invoke: async (command, args) => {
      calls.push({ command, args });
      return answer(command);
    },
    listen: () => () => {},
    appVersion: async () => "0",
  });
  URL.createObjectURL = vi.fn(() => "blob:fake");
  URL.revokeObjectURL = vi.fn();
});
afterEach(() => {
  setBridge(null);
  vi.restoreAllMocks();
});

describe("export saving", () => {
  it("sends the bytes in Base64 and returns the trimmed path", async () => {
    answer = () => "  /home/me/Downloads/report.csv \n";
    const path = await saveTextExport("\uFEFFa,b\n", "report.csv", undefined, {
      openAfterSave: true,
    });
    expect(path).toBe("/home/me/Downloads/report.csv");
    expect(calls).toEqual([
      {
        command: "save_export_file",
        args: { filename: "report.csv", base64Data: "77u/YSxiCg==", openAfterSave: true },
      },
    ]);
  });

  it("refuses an empty file", async () => {
    await expect(saveBlobExport(new Blob([]), "x.pdf")).rejects.toThrow(
      "Generated export file is empty.",
    );
    await expect(saveBlobExport(null, "x.pdf")).rejects.toThrow("Generated export file is empty.");
    expect(calls).toHaveLength(0);
  });

  it.each([
    ["a failing save", () => Promise.reject("disk full")],
    ["a blank answer", () => "   "],
    ["no answer", () => null],
  ])("falls back to a browser download after %s", async (_case, reply) => {
    answer = reply as (command: string) => unknown;
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const click = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(() => {});
    vi.useFakeTimers();
    try {
      expect(await saveTextExport("data", "out.txt")).toBeUndefined();
      expect(click).toHaveBeenCalledTimes(1);
      expect(calls[0].args.openAfterSave).toBe(false);
      expect(URL.revokeObjectURL).not.toHaveBeenCalled();
      vi.advanceTimersByTime(10_000);
      expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:fake");
      expect(warn).toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });

  it("reveals a trimmed path and passes the back end's failure on", async () => {
    answer = () => null;
    await revealExport("  /tmp/x.csv ");
    expect(calls).toEqual([{ command: "reveal_export_file", args: { path: "/tmp/x.csv" } }]);
    await expect(revealExport("   ")).rejects.toThrow("Export path is empty.");
    answer = () => Promise.reject("File not found");
    await expect(revealExport("/gone")).rejects.toBe("File not found");
  });
});
