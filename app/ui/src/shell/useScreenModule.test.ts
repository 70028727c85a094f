import { describe, expect, it, vi } from "vitest";
import { firstScreenLoaded, loadScreen } from "./useScreenModule";

const Bundled = () => null;
const Other = () => null;

describe("loadScreen", () => {
  it("takes a bundled first screen as loaded, without asking its loader", async () => {
    const loader = vi.fn(async () => ({ default: Other }));
    await expect(loadScreen(loader, Bundled)).resolves.toBe(Bundled);
    await firstScreenLoaded; // the start-up work waiting on the first screen goes on
    // Asked again (the screen area does), the same component, still without a load.
    await expect(loadScreen(loader)).resolves.toBe(Bundled);
    expect(loader).not.toHaveBeenCalled();
  });

  it("loads a screen that did not come bundled once, however often it is asked for", async () => {
    const loader = vi.fn(async () => ({ default: Other }));
    const [first, second] = await Promise.all([loadScreen(loader), loadScreen(loader)]);
    expect([first, second]).toEqual([Other, Other]);
    expect(loader).toHaveBeenCalledTimes(1);
  });
});
