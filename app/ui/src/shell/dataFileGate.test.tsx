// @vitest-environment jsdom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { DataFileStatus } from "../bridge/commands/dataFile";
import { setBridge } from "../bridge/ipc";
import { DataFileGate } from "./DataFileGate";

// What get_data_file_status answers, and the back end's event handler once the page listens
// (the page subscribes to an event once, so one bridge serves every case).
let answer: DataFileStatus;
let sendEvent: ((payload: unknown) => void) | null = null;
let root: HTMLElement;
const path = "/home/ann/.local/share/com.vey-drin.app/vdn_pro.db";

beforeAll(() =>
  setBridge({
    async invoke(command) {
      if (command === "get_data_file_status") return answer;
      throw new Error(`unexpected command ${command}`);
    },
    listen(event, handler) {
      if (event === "data-file-status") sendEvent = handler;
      return () => {};
    },
    appVersion: async () => "test",
  }),
);
afterAll(() => setBridge(null));
beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
});
afterEach(() => {
  render(null, root);
  root.remove();
});

const settle = () =>
  act(async () => {
    for (let turn = 0; turn < 5; turn += 1) await new Promise((done) => setTimeout(done, 0));
  });

// The screens stand for themselves with the generation they were made in.
async function show() {
  act(() =>
    render(
      <DataFileGate>
        {(generation) => <p data-testid="screens">screens {generation}</p>}
      </DataFileGate>,
      root,
    ),
  );
  await settle();
}
const screens = () => root.querySelector('[data-testid="screens"]')?.textContent ?? null;

describe("the data file's status in the window", () => {
  it("shows that the file cannot be opened, why and where, in place of the screens", async () => {
    answer = {
      state: "unavailable",
      path,
      reason: "error returned from database: (code: 26) file is not a database",
    };
    await show();
    expect(screens()).toBeNull();
    const problem = root.querySelector('[data-testid="data-file-problem"]')!;
    expect(problem.querySelector("h1")?.textContent).toBe("The data file cannot be opened");
    expect(problem.querySelector('[data-testid="data-file-reason"]')?.textContent).toBe(
      "error returned from database: (code: 26) file is not a database",
    );
    expect(problem.querySelector('[data-testid="data-file-path"]')?.textContent).toBe(path);
    expect(problem.textContent).toContain("left the file exactly as it is");
  });

  it("waits above the screens while the file is locked, then starts them afresh", async () => {
    answer = { state: "waiting", path, reason: "database is locked" };
    await show();
    expect(root.querySelector('[data-testid="data-file-waiting"]')?.textContent).toContain(path);
    expect(screens()).toBe("screens 0");
    await act(async () => sendEvent!({ state: "open", path }));
    expect(root.querySelector('[data-testid="data-file-waiting"]')).toBeNull();
    expect(screens()).toBe("screens 1");
  });

  it("shows the screens alone, as they were, when the file opens at once", async () => {
    answer = { state: "open", path };
    await show();
    expect(screens()).toBe("screens 0");
    expect(root.querySelector('[data-testid="data-file-waiting"]')).toBeNull();
    expect(root.querySelector('[data-testid="data-file-problem"]')).toBeNull();
  });
});
