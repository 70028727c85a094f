// The confirmed cleanup against the real back end: the plan review says per row what will happen
// (deleted here, not offered here, left out), and after the run only the cleaned rows leave the
// list and "Success" is said only when every DELETE finding sent was cleaned. AWS runs against
// moto_server on 127.0.0.1 (resources made through boto3); DigitalOcean has no cleanup here.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { ipc, motoFixture, navigate, openDashboard, shoot, startMoto } from "./helpers.mjs";

export async function prepare() {
  const { moto, motoUrl, motoIds } = await startMoto();
  return {
    args: motoUrl ? ["--aws-endpoint", motoUrl] : [],
    context: { motoUrl, motoIds },
    close: async () => moto?.kill(),
  };
}

const SUCCESS = "Success: Cleanup executed successfully.";

// A DELETE finding as a scan of the AWS profile "e2e" stores it, naming the account that found it.
const awsFinding = (id, resource_type) => ({
  id,
  provider: "AWS",
  region: "us-east-1",
  resource_type,
  details: "Unattached",
  estimated_monthly_cost: 4,
  action_type: "DELETE",
  account_id: "aws_local:e2e",
  account_name: "AWS (e2e)",
});
const droplet = {
  id: "do-vol-1",
  provider: "DigitalOcean",
  region: "nyc1",
  resource_type: "Volume",
  details: "Unattached 100 GB",
  estimated_monthly_cost: 10,
  action_type: "DELETE",
};

const row = (page, id) => page.locator(`[data-finding-id="${id}"]`);

// Stores the findings, opens the results, selects them all and opens the plan review.
async function planOf(page, url, findings) {
  await openDashboard(page, url);
  await ipc(page, "save_aws_profile", {
    name: "e2e",
    key: "testing",
    secret: "testing",
    region: "us-east-1",
  });
  await ipc(page, "replace_scan_results", { resources: findings });
  await navigate(page, "current_findings");
  await page.getByText("Loading resources...").waitFor({ state: "detached" });
  for (const finding of findings)
    await row(page, finding.id).locator("input[type=checkbox]").check();
  await page.getByRole("button", { name: "Generate Plan" }).click();
  return page.getByTestId("plan-review");
}

async function execute(page) {
  const sent = page.waitForRequest("**/ipc/confirm_cleanup");
  await page.getByRole("button", { name: "Execute via API" }).click();
  await page.getByRole("button", { name: "Execute Cleanup" }).click();
  return JSON.parse((await sent).postData()).resources.map((f) => f.id);
}

const leftInMoto = (motoUrl, motoIds) =>
  JSON.parse(
    execFileSync("python3", [motoFixture, motoUrl, "check", JSON.stringify(motoIds)], {
      encoding: "utf8",
    }),
  );

// One more address on nothing, made for the run that needs it.
const freeAddress = (motoUrl) =>
  JSON.parse(execFileSync("python3", [motoFixture, motoUrl, "address"], { encoding: "utf8" }));
const addressesInMoto = (motoUrl) =>
  JSON.parse(execFileSync("python3", [motoFixture, motoUrl, "addresses"], { encoding: "utf8" }));

export const tests = [
  [
    "an AWS and a DigitalOcean DELETE finding: one cleaned, one not offered and still listed",
    async ({ page, url, outDir, motoUrl, motoIds }) => {
      if (!motoUrl) return console.log("# skipped: moto_server is not available");
      // An address on nothing: what moto made minutes ago is otherwise within the look-back.
      const address = awsFinding(motoIds.address, "Elastic IP");
      const plan = await planOf(page, url, [address, droplet]);
      await plan
        .getByTestId("plan-scope")
        .filter({
          hasText:
            "1 of 2 selected findings will be deleted; not offered here: 1 (clean them up in " +
            "their provider's console); left out: 0 (action not DELETE).",
        })
        .waitFor();
      assert.equal(
        await plan.locator(`[data-plan-id="${address.id}"]`).getAttribute("data-plan-step"),
        "delete",
      );
      assert.equal(
        await plan.locator('[data-plan-id="do-vol-1"]').getAttribute("data-plan-step"),
        "not_offered",
      );
      await plan.locator('[data-plan-id="do-vol-1"]').getByText("not offered here").waitFor();
      await shoot(page, outDir, "plan-review-not-offered");

      assert.deepEqual(await execute(page), [address.id, "do-vol-1"]);
      const outcome = plan.getByTestId("plan-outcome");
      await outcome.filter({ hasText: "Cleaned 1 of 2 findings. Not cleaned:" }).waitFor();
      assert.equal(
        await outcome.textContent(),
        "Cleaned 1 of 2 findings. Not cleaned:\ndo-vol-1 (Volume): not offered here: no cleanup here " +
          "for this kind; remove it in the DigitalOcean console",
      );
      assert.equal(await plan.getByText(SUCCESS).count(), 0);
      // The review still shows the plan it ran, though the selection is cleared.
      assert.equal(await plan.locator("[data-plan-id]").count(), 2);
      await row(page, address.id).waitFor({ state: "detached" });
      await row(page, "do-vol-1").waitFor();
      assert.equal(await row(page, "do-vol-1").locator("input[type=checkbox]").isChecked(), false);
      await shoot(page, outDir, "plan-outcome-not-offered");
      assert.ok(!leftInMoto(motoUrl, motoIds).includes("address"), "the address is gone from moto");
      assert.equal((await ipc(page, "get_dashboard_stats", { demoMode: false })).cleanup_count, 1);
    },
  ],
  [
    "only cleanable DELETE findings: success, and their rows leave the list",
    async ({ page, url, motoUrl, motoIds }) => {
      if (!motoUrl) return console.log("# skipped: moto_server is not available");
      const spare = awsFinding(freeAddress(motoUrl), "Elastic IP");
      const plan = await planOf(page, url, [spare]);
      await plan
        .getByTestId("plan-scope")
        .filter({ hasText: "1 of 1 selected findings will be deleted; not offered here: 0 " })
        .waitFor();
      assert.deepEqual(await execute(page), [spare.id]);
      // The list is empty now: the review still shows its outcome, then closes.
      await plan.getByTestId("plan-outcome").filter({ hasText: SUCCESS }).waitFor();
      await row(page, spare.id).waitFor({ state: "detached" });
      await page.getByText("No Issues Found").waitFor();
      assert.ok(!addressesInMoto(motoUrl).includes(spare.id), "the address is gone from moto");
    },
  ],
];
