// @vitest-environment jsdom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setBridge } from "../bridge/ipc";
import ProviderResourcesScreen from "./ProviderResourcesScreen";
import ResourcesTable from "./ResourcesTable";
import { fakeInventoryView, rowsTable } from "./inventory/fakeInventoryView";
import type { InventoryFinding } from "./inventory/inventory";

let root: HTMLElement;
// The command that fails while `failing` is set, and what the data commands answer otherwise.
let failing = "";
let findings: Record<string, unknown>[] = [];
// While set, the inventory's select-all keys wait for it.
let keysHeld: Promise<void> | null = null;
// The inventory's view of `findings`, answered by today's functions.
const inventoryView = fakeInventoryView(() => findings as unknown as InventoryFinding[]);

beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
  failing = "";
  findings = [];
  keysHeld = null;
  setBridge({
    async invoke(command, args) {
      if (command === failing) throw new Error("Unexpected end of JSON input");
      if (command === "get_inventory_view_keys" && !(args as { keys?: unknown }).keys)
        await keysHeld;
      const inventory = inventoryView(command, args);
      if (inventory !== undefined) return inventory;
      if (command === "get_enriched_scan_rows") return rowsTable(findings);
      if (command === "get_resource_metrics") return [];
      return command.startsWith("list_") ? [] : null;
    },
    listen: () => () => {},
    appVersion: async () => "test",
  });
});
afterEach(() => {
  render(null, root);
  root.remove();
  setBridge(null);
});

const settle = () =>
  act(async () => {
    for (let turn = 0; turn < 5; turn += 1) await new Promise((done) => setTimeout(done, 0));
  });
const button = (text: string) =>
  [...root.querySelectorAll("button")].find((b) => b.textContent?.trim() === text)!;

const finding = (i: number) => ({
  id: `vol-${i}`,
  provider: "AWS",
  region: "us-east-1",
  resource_type: "EBS Volume",
  estimated_monthly_cost: 2,
  action_type: "DELETE",
});

describe("a screen whose data cannot be read", () => {
  it.each([
    ["inventory", ProviderResourcesScreen, "open_inventory_view", "provider summary"],
    ["inventory metrics", ProviderResourcesScreen, "get_resource_metrics", "provider summary"],
    ["results", ResourcesTable, "open_findings_view", "scan results"],
  ])("%s says so, shows no figures, and Retry loads again", async (_, Screen, command, what) => {
    failing = command;
    act(() => render(<Screen />, root));
    await settle();

    const alert = root.querySelector("[role=alert]");
    expect(alert?.textContent).toBe(`Failed to load ${what}: Unexpected end of JSON input`);
    // Nothing that reads as a measured result: no empty cards, no clean list.
    expect(root.textContent).not.toMatch(/\$0\.00|No Issues Found|\bclean\b/i);
    expect(root.querySelector("[data-testid=detail-table]")).toBeNull();

    failing = "";
    await act(async () => button("Retry").click());
    await settle();
    expect(root.querySelector("[data-testid=load-failed]")).toBeNull();
  });
});

describe("the inventory's detail rows", () => {
  it("are drawn a page at a time while selection and figures cover the whole slice", async () => {
    findings = Array.from({ length: 250 }, (_, i) => finding(i));
    act(() => render(<ProviderResourcesScreen />, root));
    await settle();

    const drawn = () =>
      [...root.querySelectorAll("[data-detail-id]")].map((row) =>
        row.getAttribute("data-detail-id"),
      );
    expect(drawn()).toHaveLength(100);
    expect(drawn()[0]).toBe("vol-0");
    expect(root.querySelector("[data-testid=results-range]")?.textContent).toBe(
      "Rows 1–100 of 250",
    );

    const all = root.querySelector<HTMLInputElement>('input[aria-label="Select all findings"]')!;
    await act(async () => all.click());
    await settle();
    expect(root.querySelector("[data-testid=slice-counts]")?.textContent).toContain(
      "Selected findings: 250",
    );

    await act(async () => button("Next").click());
    await settle();
    await act(async () => button("Next").click());
    await settle();
    expect(drawn()).toHaveLength(50);
    expect(drawn()[0]).toBe("vol-200");
    expect(root.querySelectorAll("[data-detail-id] input:checked")).toHaveLength(50);

    // A search narrows the rows and starts again at the first page.
    const search = root.querySelector<HTMLInputElement>('input[type="search"]')!;
    search.value = "vol-24";
    await act(async () => {
      search.dispatchEvent(new InputEvent("input", { bubbles: true }));
    });
    await settle();
    expect(drawn()).toEqual(["vol-24", ...Array.from({ length: 10 }, (_, i) => `vol-24${i}`)]);
  });

  it("ticks the slice at select-all's click and takes single ticks once its keys came", async () => {
    findings = Array.from({ length: 250 }, (_, i) => finding(i));
    act(() => render(<ProviderResourcesScreen />, root));
    await settle();
    const all = root.querySelector<HTMLInputElement>('input[aria-label="Select all findings"]')!;
    const table = root.querySelector("[data-testid=detail-table]")!;
    const ticked = () => root.querySelectorAll("[data-detail-id] input:checked").length;
    const counts = () => root.querySelector("[data-testid=slice-counts]")?.textContent;
    let release = () => undefined as void;
    const hold = () => (keysHeld = new Promise<void>((done) => (release = done)));

    hold();
    await act(async () => all.click());
    await settle();
    expect([all.checked, ticked(), table.getAttribute("aria-busy")]).toEqual([true, 100, "true"]);
    expect(counts()).toContain("Selected findings: 250");
    // A single tick waits for the keys.
    await act(async () => root.querySelector<HTMLInputElement>("[data-detail-id] input")!.click());
    await settle();
    expect(ticked()).toBe(100);

    release();
    await settle();
    expect(table.getAttribute("aria-busy")).toBe("false");
    await act(async () => root.querySelector<HTMLInputElement>("[data-detail-id] input")!.click());
    await settle();
    expect([all.checked, ticked()]).toEqual([false, 99]);
    expect(counts()).toContain("Selected findings: 249");

    // Keys that come after the user left the slice select nothing.
    await act(async () => button("Clear Selection").click());
    await settle();
    hold();
    await act(async () => all.click());
    await settle();
    const search = root.querySelector<HTMLInputElement>('input[type="search"]')!;
    search.value = "vol-24";
    await act(async () => {
      search.dispatchEvent(new InputEvent("input", { bubbles: true }));
    });
    await settle();
    release();
    await settle();
    expect([all.checked, ticked()]).toEqual([false, 0]);
    expect(counts()).toContain("Selected findings: 11");
  });
});
