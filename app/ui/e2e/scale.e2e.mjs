// The scan results at a large account's scale: 100,000 stored findings. One page of rows is in
// the document, while search, select-all, owner assignment, ignore, the cleanup plan and the
// exports work on the whole (filtered) set.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { downloaded, ipc, navigate, openDashboard, shoot } from "./helpers.mjs";
import { largeAccountFindings, storeFindings } from "./large-account.mjs";

const COUNT = 100_000;
const PAGE_ROWS = 100;
// "acct-32" is one account of forty, and all its findings are DELETE candidates.
const ACCOUNT = "acct-32";
const IN_ACCOUNT = COUNT / 40;

export async function prepare({ home }) {
  // Revealing a saved file starts the desktop's opener: a fake one that does nothing.
  const bin = join(home, "bin");
  mkdirSync(bin);
  writeFileSync(join(bin, "xdg-open"), "#!/bin/sh\nexit 0\n", { mode: 0o755 });
  return { env: { PATH: `${bin}:${process.env.PATH}` } };
}

const findings = largeAccountFindings(COUNT);

const sliceCount = async (page) =>
  Number.parseInt(await page.getByTestId("current-slice").textContent(), 10);
// The rows shown once the back end has answered for the filters and page asked for.
async function rowIds(page) {
  await page.locator('[data-testid="findings-table"][aria-busy="false"]').waitFor();
  return page
    .locator("[data-finding-id]")
    .evaluateAll((rows) => rows.map((r) => r.dataset.findingId));
}
const rowCheckbox = (page, id) => page.locator(`[data-finding-id="${id}"] input[type=checkbox]`);
const notice = (page, text) =>
  page.getByTestId("results-notice").filter({ hasText: text }).waitFor();
const selectionBar = (page, text) =>
  page.getByTestId("selection-bar").filter({ hasText: text }).waitFor();

async function openLargeResults(page, url) {
  await openDashboard(page, url);
  await navigate(page, "current_findings");
  await page.locator('[data-screen="ResourcesTable"]').waitFor();
  await page.getByText("Loading resources...").waitFor({ state: "detached", timeout: 60_000 });
  await page.getByTestId("results-range").waitFor();
}

// Types a search and waits for the figures of the set it leaves.
async function search(page, text, expected) {
  await page.getByLabel("Search").fill(text);
  await page
    .getByTestId("current-slice")
    .filter({ hasText: new RegExp(`^${expected} visible findings`) })
    .waitFor();
}

function waitForFile(folder, pattern, ms = 60_000) {
  const end = Date.now() + ms;
  return new Promise((resolve, reject) => {
    const poll = () => {
      try {
        resolve(downloaded(folder, pattern));
      } catch (error) {
        if (Date.now() > end) reject(error);
        else setTimeout(poll, 200);
      }
    };
    poll();
  });
}

export const tests = [
  [
    "one page of rows; search, select-all, paging, owner assignment and ignore over all findings",
    async ({ page, url, outDir }) => {
      await storeFindings(url, findings);
      await openDashboard(page, url);
      await ipc(page, "upsert_finding_owner_record", {
        id: "own-ana",
        displayName: "Ana Souza",
        isActive: true,
      });
      await openLargeResults(page, url);
      assert.equal(await sliceCount(page), COUNT);
      assert.equal((await rowIds(page)).length, PAGE_ROWS);
      await page
        .getByTestId("results-range")
        .filter({ hasText: `Rows 1–100 of ${COUNT}` })
        .waitFor();
      await shoot(page, outDir, "results-100k");

      // The rows come without their explanations; those of the top five and of an opened row
      // follow them.
      await page
        .getByTestId("top-findings")
        .getByText(/^Why: /)
        .first()
        .waitFor();
      const [first] = await rowIds(page);
      await page
        .locator(`[data-finding-id="${first}"]`)
        .getByRole("button", { name: "Why flagged" })
        .click();
      await page
        .locator(`[id="why-${first}"]`)
        .getByText(/^Evidence: Evidence from the current \w+ scan: Idle for/)
        .waitFor();

      // Select-all under a search takes every finding that passes it, not only the page.
      await search(page, ACCOUNT, IN_ACCOUNT);
      await page.getByLabel("Select all visible").check();
      await selectionBar(page, `${IN_ACCOUNT} items selected`);
      await search(page, "", COUNT);
      await selectionBar(page, `${IN_ACCOUNT} items selected`);
      await page.getByLabel("Select all visible").uncheck();
      await page.getByLabel("Select all visible").check();
      await selectionBar(page, `${COUNT} items selected`);
      await page.getByLabel("Select all visible").uncheck();
      await page.getByTestId("selection-bar").waitFor({ state: "detached" });

      // The second page, and an owner given to one of its rows: the page stays, the owner box
      // shows the owner's name.
      const firstPage = await rowIds(page);
      await page.getByRole("button", { name: "Next", exact: true }).click();
      await page.getByTestId("results-range").filter({ hasText: "Rows 101–200" }).waitFor();
      const secondPage = await rowIds(page);
      assert.equal(secondPage.length, PAGE_ROWS);
      assert.ok(!secondPage.some((id) => firstPage.includes(id)), "page 2 holds other rows");
      const target = secondPage[3];
      await page.getByLabel(`Owner of ${target}`).selectOption("own-ana");
      await page
        .locator(`[data-finding-id="${target}"]`)
        .getByRole("button", { name: "Assign" })
        .click();
      await notice(page, `Assigned ${target} to own-ana.`);
      await page.getByTestId("results-range").filter({ hasText: "Rows 101–200" }).waitFor();
      assert.equal(
        await page.getByLabel(`Owner of ${target}`).locator("option").first().textContent(),
        "Ana Souza",
      );
      await page.getByLabel("Owner", { exact: true }).selectOption("own-ana");
      await page.getByText("Owner Filter: Ana Souza").waitFor();
      assert.deepEqual(await rowIds(page), [target]);
      await page.getByLabel("Owner", { exact: true }).selectOption("");

      // Ignore two findings: marked handled in the store, gone from the list and the figures.
      const ignored = (await rowIds(page)).slice(0, 2);
      for (const id of ignored) await rowCheckbox(page, id).check();
      await selectionBar(page, "2 items selected");
      await page.getByRole("button", { name: "Ignore" }).click();
      await page.getByRole("button", { name: "Mark as Handled" }).click();
      await notice(page, "Selected resources were marked as handled.");
      for (const id of ignored)
        await page.locator(`[data-finding-id="${id}"]`).waitFor({ state: "detached" });
      assert.equal(await sliceCount(page), COUNT - 2);
    },
  ],
  [
    "the CSV export of all findings; the handoff pack, cleanup plan and plan PDF of a 2,500-finding selection",
    async ({ page, url, outDir, downloads }) => {
      for (const name of readdirSync(downloads)) rmSync(join(downloads, name), { recursive: true });
      await storeFindings(url, findings);
      await openLargeResults(page, url);
      await page.route("**/ipc/track_event", (route) =>
        route.fulfill({ contentType: "application/json", body: "null" }),
      );

      await page.getByRole("button", { name: "CSV", exact: true }).click();
      const csv = readFileSync(await waitForFile(downloads, /\.csv$/), "utf8").split("\n");
      assert.equal(csv[2], `Total Resources,${COUNT}`);
      assert.equal(csv.filter((line) => line.includes(",res-")).length, COUNT);

      await search(page, ACCOUNT, IN_ACCOUNT);
      await page.getByLabel("Select all visible").check();
      // Select-all asks the back end for every finding under the search: the pack is made of
      // the selection once it has come, not of the search before it.
      await selectionBar(page, `${IN_ACCOUNT} items selected`);

      // The handoff pack's findings carry their explanations, asked for as it is made.
      await page.getByRole("button", { name: "Create Handoff Pack" }).click();
      await notice(page, `created for ${IN_ACCOUNT} findings.`);
      const handoff = readFileSync(
        await waitForFile(downloads, /^handoff_selected_.*\.csv$/),
        "utf8",
      )
        .split("\n")
        .slice(1)
        .filter(Boolean);
      assert.equal(handoff.length, IN_ACCOUNT);
      assert.ok(
        handoff.every((line) => line.includes(" was flagged because ")),
        "every finding of the pack has its explanation",
      );

      // The account holds AWS snapshots alone, a kind the back end's cleanup takes.
      const offers = await ipc(page, "get_cleanup_offers");
      const offered = (f) =>
        offers.some((o) => o.provider === f.provider && o.resource_type === f.resource_type);
      const inAccount = findings.filter((f) => f.details.includes(`${ACCOUNT},`));
      assert.equal(inAccount.filter(offered).length, IN_ACCOUNT);
      await page.getByRole("button", { name: "Generate Plan" }).click();
      const plan = page.getByTestId("plan-review");
      await plan
        .getByTestId("plan-scope")
        .filter({
          hasText: `${IN_ACCOUNT} of ${IN_ACCOUNT} selected findings will be deleted; not offered here: 0 `,
        })
        .waitFor();
      assert.equal(await plan.locator("[data-plan-id]").count(), PAGE_ROWS);
      await plan
        .getByTestId("plan-more")
        .filter({ hasText: `And ${IN_ACCOUNT - PAGE_ROWS} more findings` })
        .waitFor();
      await shoot(page, outDir, "plan-review-2500");

      await page.getByRole("button", { name: "Download PDF" }).click();
      await waitForFile(downloads, /^execution_plan_.*\.pdf$/);

      // The cleanup gets every selected finding; the back end's answer is stood in for, so that
      // nothing is sent to a cloud: every one is cleaned.
      await page.route("**/ipc/confirm_cleanup", (route) => {
        const resources = JSON.parse(route.request().postData()).resources;
        const outcomes = resources.map((f) => ({ id: f.id, outcome: "cleaned", reason: "" }));
        const totals = {
          total_savings: 0,
          wasted_resource_count: 0,
          cleanup_count: 0,
          history: [],
        };
        route.fulfill({
          contentType: "application/json",
          body: JSON.stringify({ ...totals, outcomes }),
        });
      });
      const cleanup = page.waitForRequest("**/ipc/confirm_cleanup");
      await page.getByRole("button", { name: "Execute via API" }).click();
      await page.getByRole("button", { name: "Execute Cleanup" }).click();
      const sent = JSON.parse((await cleanup).postData()).resources;
      assert.equal(sent.length, IN_ACCOUNT);
      assert.ok(sent.every((f) => f.details.includes(ACCOUNT) && f.action_type === "DELETE"));
      await plan
        .getByTestId("plan-outcome")
        .filter({ hasText: "Success: Cleanup executed successfully." })
        .waitFor();
      await plan.waitFor({ state: "detached" });
      assert.equal(await sliceCount(page), 0);
      await search(page, "", COUNT - IN_ACCOUNT);
    },
  ],
];
