// The window from the keyboard alone: a Linode account added through the side bar, the account
// dialog and its provider list, then the scan results filtered by provider; the focus on each
// screen's heading after navigation, and dialogs that take, hold and give back the focus; the
// skip link past the side bar, and where the focus goes after "Mark as Handled".
import assert from "node:assert/strict";
import { expectAccessible, ipc, waitForShell } from "./helpers.mjs";

// --- helpers ------------------------------------------------------------------------------------

const finding = (id, provider) => ({
  id,
  provider,
  region: "eu-central",
  resource_type: "Volume",
  details: "Unattached volume",
  estimated_monthly_cost: 4,
  action_type: "DELETE",
});

/** What has the focus: its tag, text, accessible label and where it sits. */
const focused = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    return {
      tag: element?.tagName ?? "",
      text: element?.textContent?.trim() ?? "",
      label: element?.getAttribute("aria-label") ?? "",
      nav: element?.getAttribute("data-nav-id") ?? "",
      inDialog: !!element?.closest("[role=dialog]"),
    };
  });

/** Presses Tab (or Shift+Tab) until the focused element matches, at most 80 times. */
async function tabTo(page, matches, what, backwards = false) {
  for (let i = 0; i < 80; i += 1) {
    await page.keyboard.press(backwards ? "Shift+Tab" : "Tab");
    if (matches(await focused(page))) return;
  }
  assert.fail(`${what} is reachable with ${backwards ? "Shift+Tab" : "Tab"}`);
}

/** Waits until the focus is on the shown screen's main heading, and gives its text. */
async function headingFocused(page, text) {
  await page.waitForFunction(
    (text) =>
      document.activeElement?.tagName === "H1" && document.activeElement.textContent === text,
    text,
  );
}

// --- tests --------------------------------------------------------------------------------------

export const tests = [
  [
    "a Linode account added and the results filtered by provider, with the keyboard alone",
    async ({ page, url }) => {
      await page.goto(url);
      await waitForShell(page);
      await ipc(page, "replace_scan_results", {
        resources: [
          finding("vol-aws-1", "AWS"),
          finding("vol-linode-1", "Linode"),
          finding("vol-linode-2", "Linode"),
          finding("vol-do-1", "DigitalOcean"),
        ],
      });

      // The side bar, then the accounts screen: the focus lands on its heading.
      await tabTo(page, (f) => f.nav === "accounts", "The Accounts entry");
      await page.keyboard.press("Enter");
      await page.locator('[data-screen="Settings"][aria-busy="false"]').waitFor();
      await headingFocused(page, "Accounts");

      // The dialog takes the focus, names itself by its title and keeps Tab inside.
      await tabTo(page, (f) => f.text === "Add Account", "Add Account");
      await page.keyboard.press("Enter");
      const dialog = page.getByRole("dialog", { name: /Add Account/ });
      await dialog.waitFor();
      assert.ok((await focused(page)).inDialog, "the dialog has the focus");
      for (let i = 0; i < 30; i += 1) {
        await page.keyboard.press(i % 3 === 2 ? "Shift+Tab" : "Tab");
        assert.ok((await focused(page)).inDialog, `Tab ${i + 1} stays in the dialog`);
      }
      // Escape closes neither the provider list's dialog nor a half-filled form.
      await page.keyboard.press("Escape");
      assert.equal(await dialog.count(), 1, "Escape does not close the dialog");

      // The provider list: opened by typing, narrowed to Linode, chosen with Enter.
      const provider = dialog.locator("button[aria-haspopup=listbox]");
      await tabTo(page, (f) => f.label.startsWith("Provider:"), "the provider list");
      await page.keyboard.type("lin");
      await dialog.getByRole("listbox").waitFor();
      await page.keyboard.press("Enter");
      await dialog.getByRole("listbox").waitFor({ state: "detached" });
      assert.equal(await provider.innerText(), "Linode");
      assert.equal(
        (await focused(page)).label,
        "Provider: Linode",
        "the focus is back on the list",
      );
      await dialog.locator('[data-provider="linode"]').waitFor();

      // Escape closes an open list and leaves the dialog open; arrow keys move through options.
      await page.keyboard.press("ArrowDown");
      await dialog.getByRole("listbox").waitFor();
      await expectAccessible(page, "the account dialog with its provider list open");
      await page.keyboard.press("Escape");
      await dialog.getByRole("listbox").waitFor({ state: "detached" });
      assert.equal(await dialog.count(), 1);
      assert.equal(await provider.innerText(), "Linode");

      await tabTo(page, (f) => f.label === "Account Name", "the account name");
      await page.keyboard.press("Control+A");
      await page.keyboard.type("linode-keys");
      await tabTo(page, (f) => f.label === "Personal Access Token", "the token");
      await page.keyboard.type("linode-token-0123456789");
      await tabTo(page, (f) => f.text === "Save" && f.inDialog, "Save");
      await page.keyboard.press("Enter");
      await page.getByTestId("settings-banner").filter({ hasText: "Account saved" }).waitFor();
      await dialog.waitFor({ state: "detached" });
      assert.equal((await focused(page)).text, "Add Account", "the focus is back on its opener");
      const accounts = await ipc(page, "list_cloud_profiles");
      assert.deepEqual(
        accounts.map((a) => [a.provider, a.name]),
        [["linode", "linode-keys"]],
      );

      // Back to the side bar, the results, and their provider filter.
      await tabTo(page, (f) => f.nav === "current_findings", "the Scan Results entry", true);
      await page.keyboard.press("Enter");
      await page.locator('[data-screen="ResourcesTable"] [data-finding-id]').first().waitFor();
      await headingFocused(page, "Scan Results");
      await tabTo(page, (f) => f.label.startsWith("Provider:"), "the provider filter");
      await page.keyboard.press("Enter");
      await page.keyboard.type("linode");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.querySelectorAll("[data-finding-id]").length === 2);
      const shown = await page
        .locator("[data-finding-id]")
        .evaluateAll((rows) => rows.map((row) => row.dataset.findingId).sort());
      assert.deepEqual(shown, ["vol-linode-1", "vol-linode-2"]);
    },
  ],
  [
    "the provider filter's list: arrow keys, Home and End, Escape",
    async ({ page, url }) => {
      await page.goto(url);
      await waitForShell(page);
      await tabTo(page, (f) => f.nav === "health_metrics", "the Health Metrics entry");
      await page.keyboard.press("Enter");
      await headingFocused(page, "Health Metrics");
      await tabTo(page, (f) => f.label.startsWith("Provider:"), "the provider filter");
      const list = page.getByRole("listbox");
      await page.keyboard.press("ArrowDown");
      await list.waitFor();
      await expectAccessible(page, "health metrics with the provider list open");
      const active = () =>
        page.evaluate(() => {
          const field = document.activeElement;
          const id = field?.getAttribute("aria-activedescendant");
          return id ? document.getElementById(id)?.textContent?.trim() : null;
        });
      assert.equal(await active(), "All Providers");
      await page.keyboard.press("ArrowDown");
      const second = await active();
      assert.notEqual(second, "All Providers");
      await page.keyboard.press("End");
      const last = await active();
      await page.keyboard.press("Home");
      assert.equal(await active(), "All Providers");
      await page.keyboard.press("End");
      assert.equal(await active(), last);
      await page.keyboard.press("Enter");
      await list.waitFor({ state: "detached" });
      assert.equal((await focused(page)).label, `Provider: ${last}`);
      await page.keyboard.press("ArrowDown");
      await list.waitFor();
      assert.equal(await active(), last, "the list opens on the chosen option");
      await page.keyboard.press("Escape");
      await list.waitFor({ state: "detached" });
      assert.equal((await focused(page)).label, `Provider: ${last}`, "Escape keeps the choice");
    },
  ],
  [
    "a skip link past the side bar; after Mark as Handled the focus is on the next row or the list",
    async ({ page, url }) => {
      await page.goto(url);
      await waitForShell(page);
      await ipc(page, "replace_scan_results", {
        resources: [
          { ...finding("vol-a", "AWS"), estimated_monthly_cost: 30 },
          { ...finding("vol-b", "AWS"), estimated_monthly_cost: 20 },
          { ...finding("vol-c", "AWS"), estimated_monthly_cost: 10 },
        ],
      });
      // The first Tab reaches the skip link, which passes every side bar entry.
      await page.keyboard.press("Tab");
      assert.equal((await focused(page)).text, "Skip to main content");
      await page.keyboard.press("Enter");
      await headingFocused(page, "Dashboard");
      await page.evaluate(() => window.__veydrinTest.navigate("current_findings"));
      await page.locator('[data-finding-id="vol-c"]').waitFor();
      await headingFocused(page, "Scan Results");

      // Ignoring a row: the focus goes to the row that took its place.
      const ignore = async (row) => {
        await tabTo(page, (f) => f.label === `Select ${row}`, `the box of ${row}`);
        await page.keyboard.press("Space");
        await tabTo(page, (f) => f.text === "Ignore", "Ignore");
        await page.keyboard.press("Enter");
        await page.getByRole("dialog", { name: "Confirm Mark as Handled" }).waitFor();
        await tabTo(page, (f) => f.text === "Mark as Handled" && f.inDialog, "Mark as Handled");
        await page.keyboard.press("Enter");
        await page.locator(`[data-finding-id="${row}"]`).waitFor({ state: "detached" });
      };
      await ignore("vol-a");
      await page.waitForFunction(
        () => document.activeElement?.getAttribute("aria-label") === "Select vol-b",
      );
      // The last row: no row takes its place, the list's heading has the focus.
      await ignore("vol-c");
      await page.waitForFunction(
        () =>
          document.activeElement?.tagName === "H2" &&
          document.activeElement.textContent === "Findings",
      );
    },
  ],
];
