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
// The inventory's view of `findings`, answered by today's functions.
const inventoryView = fakeInventoryView(() => findings as unknown as InventoryFinding[]);

beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
  failing = "";
  findings = [];
  setBridge({
    async invoke(command, args) {
      if (command === failing) throw new Error("Unexpected end of JSON input");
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
});
