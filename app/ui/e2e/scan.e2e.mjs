// The scan screens against the real back end: the dashboard with demo mode and its snapshot, the
// scan dialog (a demonstration scan, and a live scan of an AWS profile against moto_server), and
// the scan results with filters, review order, selection, owners, ignore, cleanup and exports.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  downloaded,
  expectKeyboardReachable,
  freePort,
  ipc,
  motoFixture,
  navigate,
  openDashboard,
  pdfText,
  shoot,
  waitForHttp,
  writeStore,
} from "./helpers.mjs";

// moto_server on 127.0.0.1 for the AWS calls, made resources through boto3; the harness sends
// every AWS service there and DigitalOcean to a closed local port (its accounts fail their check).
export async function prepare({ home }) {
  // Revealing a saved file starts the desktop's opener: a fake one notes what it was asked.
  const bin = join(home, "bin");
  mkdirSync(bin);
  writeFileSync(
    join(bin, "xdg-open"),
    `#!/bin/sh\necho "$1" >> "${join(home, "revealed.txt")}"\n`,
    {
      mode: 0o755,
    },
  );
  const closedPort = await freePort();
  const endpointArgs = ["--endpoint", `digitalocean/api=http://127.0.0.1:${closedPort}`];
  let moto = null;
  let motoUrl = null;
  let motoIds = null;
  try {
    const port = await freePort();
    moto = spawn("moto_server", ["-H", "127.0.0.1", "-p", String(port)], { stdio: "ignore" });
    moto.on("error", () => {});
    motoUrl = `http://127.0.0.1:${port}`;
    if (!(await waitForHttp(motoUrl, 30_000))) throw new Error("moto_server did not start");
    motoIds = JSON.parse(execFileSync("python3", [motoFixture, motoUrl], { encoding: "utf8" }));
  } catch (error) {
    console.log(`# moto_server unavailable (${error.message}): its tests are skipped`);
    moto?.kill();
    moto = null;
    motoUrl = null;
  }
  return {
    args: motoUrl ? ["--aws-endpoint", motoUrl, ...endpointArgs] : endpointArgs,
    env: { PATH: `${bin}:${process.env.PATH}` },
    context: { motoUrl, motoIds },
    close: async () => moto?.kill(),
  };
}

// --- helpers ------------------------------------------------------------------------------------

const notice = (page, testId, text) => page.getByTestId(testId).filter({ hasText: text }).waitFor();

// Findings of a fixed shape, as a scan stores them.
const finding = (id, extra = {}) => ({
  id,
  provider: "AWS",
  region: "us-east-1",
  resource_type: "EBS Volume",
  details: "Unattached volume",
  estimated_monthly_cost: 1,
  action_type: "DELETE",
  ...extra,
});

async function seedFindings(page, findings) {
  await ipc(page, "replace_scan_results", { resources: findings });
}

async function openResults(page, filter) {
  await navigate(page, "current_findings", filter);
  await page.locator('[data-screen="ResourcesTable"]').waitFor();
  await page.getByTestId("findings-table").waitFor();
  await page.getByText("Loading resources...").waitFor({ state: "detached" });
}

// The rows shown once the back end has answered for the filters and page asked for.
async function rowIds(page) {
  await page.locator('[data-testid="findings-table"][aria-busy="false"]').waitFor();
  return page
    .locator("[data-finding-id]")
    .evaluateAll((rows) => rows.map((r) => r.dataset.findingId));
}

const rowCheckbox = (page, id) => page.locator(`[data-finding-id="${id}"] input[type=checkbox]`);

// --- tests --------------------------------------------------------------------------------------

export const tests = [
  [
    "no accounts: Start Cloud Scan offers the configuration",
    async ({ page, url, outDir }) => {
      await openDashboard(page, url);
      await page.getByRole("button", { name: "Start Cloud Scan" }).click();
      const dialog = page.getByRole("dialog").filter({ hasText: "No Cloud Accounts" });
      await dialog
        .getByText("You haven't connected any cloud accounts yet.", { exact: false })
        .waitFor();
      assert.equal(await page.getByTestId("scan-wizard").count(), 0);
      await shoot(page, outDir, "dashboard-no-accounts");
      await dialog.getByRole("button", { name: "Add Account" }).click();
      await page.locator('[data-screen="SettingsHubScreen"]').waitFor();
    },
  ],
  [
    "demo mode: a demonstration scan through the wizard, then restoring the empty snapshot",
    async ({ page, url, outDir }) => {
      await openDashboard(page, url);
      await expectKeyboardReachable(page, [
        "30 Days",
        "Reset Data",
        "Try Demo",
        "Start Cloud Scan",
      ]);
      await shoot(page, outDir, "dashboard");

      await page.getByRole("button", { name: "Try Demo" }).click();
      const wizard = page.getByTestId("scan-wizard");
      await wizard.getByText("Demo Environment").waitFor();
      assert.equal(await ipc(page, "get_setting", { key: "demo_backup_scan_results_v1" }), "[]");
      await page
        .getByTestId("demo-badge")
        .filter({ hasText: "Demo mode active · Reset will restore" })
        .waitFor();
      assert.equal(await wizard.getByRole("button", { name: "Select All" }).count(), 0);
      assert.equal(await wizard.getByText("Kubernetes Local Cluster").count(), 0);
      assert.equal(
        await wizard.getByRole("button", { name: "Demo Environment" }).getAttribute("aria-pressed"),
        "true",
      );
      await shoot(page, outDir, "wizard-target");
      await wizard.getByRole("button", { name: /Next Step/ }).click();
      await wizard.getByText("Scan Strategy").waitFor();
      await shoot(page, outDir, "wizard-strategy");

      const scan = page.waitForRequest("**/ipc/run_scan");
      await wizard.getByRole("button", { name: "Start Scan" }).click();
      assert.deepEqual(JSON.parse((await scan).postData()), {
        awsProfile: null,
        awsRegion: null,
        selectedAccounts: null,
        demoMode: true,
        includeKubernetes: false,
        kubeconfigPath: null,
        kubeContext: null,
        includeAiRuntime: true,
      });
      await page.locator('[data-screen="ResourcesTable"]').waitFor();
      await page.getByText("Demo Mode Active:").waitFor();

      await navigate(page, "overview");
      await page.getByRole("button", { name: "Exit Demo (Restore)" }).click();
      const confirm = page.getByRole("dialog").filter({ hasText: "Exit Demo Mode" });
      await confirm.getByText("Restore your pre-demo scan state and exit demo mode?").waitFor();
      await confirm.getByRole("button", { name: "Restore", exact: true }).click();
      await notice(page, "dashboard-notice", "Restored your pre-demo scan state.");
      assert.deepEqual(await ipc(page, "get_scan_results"), []);
      assert.equal(await ipc(page, "get_setting", { key: "demo_backup_scan_results_v1" }), "");
      assert.equal(await page.evaluate(() => localStorage.getItem("vdn_is_demo_mode")), null);
      await page.getByRole("button", { name: "Reset Data" }).waitFor();
    },
  ],
  [
    "an unreadable snapshot keeps demo mode; reset clears everything",
    async ({ page, url }) => {
      await openDashboard(page, url);
      await seedFindings(page, [finding("vol-keep")]);
      await ipc(page, "save_setting", { key: "demo_backup_scan_results_v1", value: "{not json" });
      await page.evaluate(() => localStorage.setItem("vdn_is_demo_mode", "true"));
      await openDashboard(page, url);
      await page.getByRole("button", { name: "Exit Demo (Restore)" }).click();
      await page.getByRole("button", { name: "Restore", exact: true }).click();
      await notice(
        page,
        "dashboard-notice",
        "Failed to restore previous state: Saved pre-demo snapshot is invalid.",
      );
      assert.equal(await page.evaluate(() => localStorage.getItem("vdn_is_demo_mode")), "true");

      await ipc(page, "save_setting", { key: "demo_backup_scan_results_v1", value: "" });
      await openDashboard(page, url);
      await page.getByTestId("demo-badge").filter({ hasText: "Demo mode active." }).waitFor();
      await page.getByRole("button", { name: "Reset Data" }).click();
      const confirm = page.getByRole("dialog").filter({ hasText: "Reset Scan Data" });
      await confirm.getByText("Clear all scan results? This cannot be undone.").waitFor();
      await confirm.getByRole("button", { name: "Clear Data" }).click();
      await notice(page, "dashboard-notice", "All scan results were cleared.");
      assert.deepEqual(await ipc(page, "get_scan_results"), []);
      assert.equal(await page.getByTestId("demo-badge").count(), 0);
      await page.getByText("API TLS: enabled").waitFor();
      await ipc(page, "save_setting", { key: "api_tls_enabled", value: "off" });
      await page.getByRole("button", { name: "7 Days" }).click();
      await page.getByText("API TLS: disabled").waitFor();
    },
  ],
  [
    "a live scan of an AWS profile against moto_server, and a cleanup of its DELETE finding",
    async ({ page, url, outDir, motoUrl, motoIds }) => {
      if (!motoUrl) return console.log("# skipped: moto_server is not available");
      await openDashboard(page, url);
      await ipc(page, "save_aws_profile", {
        name: "café-dev",
        key: "testing",
        secret: "testing",
        region: "us-east-1",
      });
      await ipc(page, "save_cloud_profile", {
        provider: "digitalocean",
        name: "生产账户",
        credentials: JSON.stringify({ token: "dop_v1_" + "0".repeat(64) }),
      });
      await page.getByRole("button", { name: "Start Cloud Scan" }).click();
      const wizard = page.getByTestId("scan-wizard");
      await wizard.getByRole("button", { name: /café-dev/ }).waitFor();
      await wizard.getByRole("button", { name: "Select All" }).click();
      await wizard.getByRole("button", { name: "Deselect All" }).waitFor();
      await wizard.getByRole("button", { name: /AI Device Utilization Scan/ }).click();
      await wizard.getByRole("button", { name: /Next Step \(2\)/ }).click();
      await wizard.getByText("Applying to 2 accounts.").waitFor();
      await wizard.getByRole("button", { name: "Aggressive" }).click();
      await wizard.getByLabel("Connection Timeout").fill("35");
      await wizard.getByText("Extended timeout for large accounts.").waitFor();
      const scan = page.waitForRequest("**/ipc/run_scan");
      await wizard.getByRole("button", { name: "Start Scan" }).click();
      // The back end's "scan-progress" events drive the dialog.
      await wizard
        .getByTestId("scan-progress")
        .getByText(/^AWS café-dev: /)
        .waitFor();
      await shoot(page, outDir, "wizard-scanning");
      const sent = JSON.parse((await scan).postData());
      assert.equal(sent.demoMode, false);
      assert.equal(sent.selectedAccounts.length, 2);
      assert.ok(sent.selectedAccounts.includes("aws_local:café-dev"));
      await page.locator('[data-screen="ResourcesTable"]').waitFor({ timeout: 120_000 });
      // The saved account took the strategy and the timeout; its stored secret stayed.
      const [saved] = await ipc(page, "list_cloud_profiles");
      assert.equal(saved.policy_custom, '{"cpu_percent":10,"network_mb":5,"lookback_days":3}');
      assert.equal(saved.timeout_seconds, 35);

      await page.getByText("Loading resources...").waitFor({ state: "detached" });
      const findings = await ipc(page, "get_enriched_scan_results");
      // The address on nothing: what moto made minutes ago is otherwise within the look-back.
      const volume = findings.find((f) => f.id === motoIds.address);
      assert.equal(volume?.action_type, "DELETE");
      assert.equal(volume.account_name, "AWS (café-dev)");
      const others = findings.filter((f) => f.id !== volume.id).map((f) => f.id);
      assert.ok(others.length > 0, "the scan found more than the address");
      await rowCheckbox(page, volume.id).check();
      await page.getByRole("button", { name: "Generate Plan" }).click();
      const plan = page.getByTestId("plan-review");
      await plan
        .getByTestId("plan-scope")
        .filter({ hasText: "1 of 1 selected findings will be deleted; not offered here: 0 " })
        .waitFor();
      await shoot(page, outDir, "plan-review");
      await page.getByRole("button", { name: "Execute via API" }).click();
      const cleanup = page.waitForRequest("**/ipc/confirm_cleanup");
      await page.getByRole("button", { name: "Execute Cleanup" }).click();
      assert.deepEqual(
        JSON.parse((await cleanup).postData()).resources.map((f) => f.id),
        [volume.id],
      );
      await plan
        .getByTestId("plan-outcome")
        .filter({ hasText: "Success: Cleanup executed successfully." })
        .waitFor();
      await page.locator(`[data-finding-id="${volume.id}"]`).waitFor({ state: "detached" });
      for (const id of others) await page.locator(`[data-finding-id="${id}"]`).waitFor();
      const left = JSON.parse(
        execFileSync("python3", [motoFixture, motoUrl, "check", JSON.stringify(motoIds)], {
          encoding: "utf8",
        }),
      );
      assert.ok(!left.includes("address"), `the address is gone from moto (left: ${left})`);
    },
  ],
  [
    "results: filters, review order, select-all under a filter, ignore",
    async ({ page, url, outDir }) => {
      await openDashboard(page, url);
      await seedFindings(page, [
        finding("vol-b", { estimated_monthly_cost: 40 }),
        finding("vol-a", { estimated_monthly_cost: 40 }),
        finding("i-cheap", {
          resource_type: "EC2 Instance",
          action_type: "RIGHTSIZE",
          estimated_monthly_cost: 2,
        }),
        finding("disk-1", {
          provider: "Azure",
          resource_type: "Managed Disk",
          estimated_monthly_cost: 300,
        }),
        finding("snap-x", {
          resource_type: "EBS Snapshot",
          action_type: "ARCHIVE",
          estimated_monthly_cost: 0.5,
        }),
      ]);
      await openResults(page);
      await shoot(page, outDir, "results");
      // The rows follow the review order of what the back end enriched.
      const enriched = await ipc(page, "get_enriched_scan_results");
      const rank = (table, v) => table[String(v ?? "").toLowerCase()] ?? 0;
      const p = { urgent: 4, high: 3, medium: 2, low: 1 };
      const c = { high: 3, medium: 2, low: 1 };
      const expected = [...enriched]
        .sort(
          (a, b) =>
            rank(p, b.review_priority) - rank(p, a.review_priority) ||
            rank(c, b.confidence_level) - rank(c, a.confidence_level) ||
            b.estimated_monthly_cost - a.estimated_monthly_cost ||
            a.id.localeCompare(b.id),
        )
        .map((f) => f.id);
      assert.deepEqual(await rowIds(page), expected);

      await page.getByLabel("Search").fill("vol-");
      assert.deepEqual((await rowIds(page)).sort(), ["vol-a", "vol-b"]);
      await page.getByLabel("Select all visible").check();
      await page.getByLabel("Search").fill("");
      await page.getByTestId("selection-bar").filter({ hasText: "2 items selected" }).waitFor();
      assert.equal((await rowIds(page)).length, 5);

      // A fresh screen: ignoring one finding marks it handled and drops it from the list.
      await openDashboard(page, url);
      await openResults(page);
      await rowCheckbox(page, "snap-x").check();
      await page.getByRole("button", { name: "Ignore" }).click();
      await page.getByRole("button", { name: "Mark as Handled" }).click();
      await notice(page, "results-notice", "Selected resources were marked as handled.");
      await page.locator('[data-finding-id="snap-x"]').waitFor({ state: "detached" });

      await navigate(page, "current_findings", { provider: "Azure", showOnlyDeleteActions: "1" });
      await page.getByText("Action Filter: DELETE").waitFor();
      await page
        .getByTestId("current-slice")
        .filter({ hasText: "Delete-only review is active." })
        .waitFor();
      // The new filter reloads the findings, and the rows show once that load is done.
      await page.getByText("Loading resources...").waitFor({ state: "detached" });
      assert.deepEqual(await rowIds(page), ["disk-1"]);
      await expectKeyboardReachable(page, [
        "PDF Report",
        "CSV",
        "Create Handoff Pack",
        "Refresh Packages",
      ]);
    },
  ],
  [
    "owners: single and batch assignment, with a reopen of a closed finding",
    async ({ page, url, outDir, home }) => {
      await openDashboard(page, url);
      await seedFindings(page, [finding("vol-1"), finding("vol-2"), finding("vol-3")]);
      await ipc(page, "upsert_finding_owner_record", {
        id: "ops",
        displayName: "Ops Team",
        isActive: true,
      });
      await ipc(page, "upsert_finding_owner_record", {
        id: "fin",
        displayName: "Finance",
        isActive: true,
      });
      // Only a role administrator may make this installation a manager's.
      writeStore(
        home,
        "INSERT OR REPLACE INTO settings (key, value) VALUES ('runtime_operator_role', 'manager')",
      );
      await openResults(page);
      await page.getByLabel("Owner of vol-1").selectOption("ops");
      await page
        .locator('[data-finding-id="vol-1"]')
        .getByRole("button", { name: "Assign" })
        .click();
      await notice(page, "results-notice", "Assigned vol-1 to ops.");

      // vol-1 is closed behind the screen's back: assigning it again needs a reason.
      writeStore(home, "UPDATE finding_lifecycle SET status='closed' WHERE resource_id='vol-1'");
      await openDashboard(page, url);
      await openResults(page);
      for (const id of ["vol-1", "vol-2"]) await rowCheckbox(page, id).check();
      await page.getByLabel("Assign selected to").selectOption("fin");
      await page.getByRole("button", { name: "Batch Assign" }).click();
      const reopen = page.getByRole("dialog").filter({ hasText: "Reopen Closed Findings" });
      await reopen.getByText("1 closed findings will be reopened and reassigned.").waitFor();
      await reopen.getByText("vol-1 (EBS Volume)").waitFor();
      assert.ok(await reopen.getByRole("button", { name: "Reopen and Assign" }).isDisabled());
      await reopen
        .getByPlaceholder("Explain why this finding is being reopened and reassigned.")
        .fill("Came back");
      await shoot(page, outDir, "reopen");
      await reopen.getByRole("button", { name: "Reopen and Assign" }).click();
      await notice(
        page,
        "results-notice",
        "Reopened and batch assigned 1/1 closed findings to fin.",
      );
      await page.getByRole("button", { name: "Batch Assign" }).click();
      await notice(page, "results-notice", "Batch assigned 2/2 findings to fin.");
      const owners = Object.fromEntries(
        (await ipc(page, "list_finding_lifecycle_records")).map((r) => [r.resource_id, r.owner_id]),
      );
      assert.deepEqual(owners, { "vol-1": "fin", "vol-2": "fin" });
    },
  ],
  [
    "exports: CSV and PDF reports, a cleanup plan and a handoff pack in Downloads",
    async ({ page, url, downloads, home }) => {
      for (const name of readdirSync(downloads)) rmSync(join(downloads, name), { recursive: true });
      await openDashboard(page, url);
      await ipc(page, "save_setting", { key: "currency", value: "EUR" });
      await seedFindings(page, [
        finding("vol-café-0001", {
          details:
            'Unattached volume, tagged "scratch", owner unknown; nobody has read it for ninety days',
          estimated_monthly_cost: 12.5,
        }),
        finding("=cmd|calc", {
          resource_type: "EBS Snapshot",
          action_type: "ARCHIVE",
          details: "-1 old",
        }),
      ]);
      await openResults(page);
      await page.route("**/ipc/track_event", (route) =>
        route.fulfill({ contentType: "application/json", body: "null" }),
      );

      await page.getByRole("button", { name: "CSV", exact: true }).click();
      const csvPath = await waitForFile(downloads, /^veydrin_report_\d{4}-\d{2}-\d{2}\.csv$/);
      const csv = readFileSync(csvPath, "utf8").split("\n");
      assert.equal(csv[0], "\uFEFFReport,Veydrin Resource Report");
      assert.match(csv[1], /^Generated At,\d{4}-\d{2}-\d{2} \d{2}:\d{2}$/);
      assert.deepEqual(csv.slice(2, 8), [
        "Total Resources,2",
        "Total Monthly Savings (USD),13.50",
        "Estimated Monthly CO2e (kg),2.87",
        "Estimated Annual CO2e (kg),34.45",
        "",
        "Provider,Region,Resource Type,ID,Details,Action,Monthly Cost (USD),Estimated CO2e Monthly (kg)," +
          "Estimated CO2e Annual (kg),ESG Profile,ESG Emission Factor (kg/USD/month),ESG Action Multiplier",
      ]);
      assert.equal(
        csv.slice(8).join("\n"),
        'AWS,us-east-1,EBS Volume,vol-café-0001,"Unattached volume, tagged ""scratch"", owner unknown; nobody\n' +
          'has read it for ninety days",DELETE,12.50,2.75,33.00,storage,0.220,1.00\n' +
          "AWS,us-east-1,EBS Snapshot,'=cmd|calc,'-1 old,ARCHIVE,1.00,0.12,1.45,storage,0.220,0.55\n",
      );

      await page.getByRole("button", { name: "PDF Report" }).click();
      const dialog = page.getByRole("dialog").filter({ hasText: "Export Report Configuration" });
      await dialog.getByPlaceholder("e.g. Acme Corp").fill("Café Zürich");
      await dialog.getByPlaceholder("Your Name").fill("生产账户");
      // The usage event leaves after the file is saved and the dialog closed: wait for it.
      const tracked = page.waitForRequest("**/ipc/track_event");
      await dialog.getByRole("button", { name: "Download PDF" }).click();
      await dialog.waitFor({ state: "detached" });
      const report = pdfText(await waitForFile(downloads, /^report_\d{4}-\d{2}-\d{2}\.pdf$/));
      for (const text of [
        "Veydrin Scan Report",
        "Company: Café Zürich",
        "Prepared By: ????",
        "€12.42",
        "vol-café-0001",
        "Recommended",
      ])
        assert.ok(report.includes(text), `the PDF report shows ${text}`);
      assert.deepEqual(JSON.parse((await tracked).postData()), {
        event: "app_feature_used",
        meta: { feature: "export_pdf", filename: "report", item_count: 2 },
      });

      await rowCheckbox(page, "=cmd|calc").check();
      await page.getByRole("button", { name: "Generate Plan" }).click();
      await page
        .getByTestId("plan-scope")
        .filter({ hasText: "0 of 1 selected findings will be deleted; not offered here: 0 " })
        .waitFor();
      await page.getByRole("button", { name: "Download PDF" }).click();
      const plan = pdfText(await waitForFile(downloads, /^execution_plan_\d{4}-\d{2}-\d{2}\.pdf$/));
      assert.ok(plan.includes("=cmd|calc"), "the plan lists a selection without deletions");
      await page
        .getByRole("dialog")
        .filter({ hasText: "Execution Plan Review" })
        .getByLabel("Close")
        .click();

      await page.getByLabel("Audience").selectOption("audit");
      await page.getByRole("button", { name: "Sensitive: ON (Audit)" }).waitFor();
      await page.getByRole("button", { name: "Create Handoff Pack" }).click();
      await notice(page, "results-notice", "created for 1 findings.");
      const summary = readFileSync(
        await waitForFile(downloads, /^handoff_selected_.*\.txt$/),
        "utf8",
      );
      assert.match(summary, /^Veydrin Handoff Pack\nSchema: vdn_handoff_manifest 1\.1\.0\n/);
      assert.ok(summary.includes("\n- Audience: audit\n- Sensitive fields: included\n"));
      const manifestText = readFileSync(
        await waitForFile(downloads, /^handoff_selected_.*\.json$/),
        "utf8",
      );
      assert.ok(manifestText.endsWith("}\n"));
      const manifest = JSON.parse(manifestText);
      assert.equal(manifest.top_findings[0].id, "=cmd|calc");
      const handoffCsv = readFileSync(
        await waitForFile(downloads, /^handoff_selected_.*\.csv$/),
        "utf8",
      );
      assert.ok(handoffCsv.split("\n")[1].startsWith("'=cmd|calc,AWS,Unattributed,us-east-1,"));

      const [stored] = await ipc(page, "list_handoff_package_records");
      for (const name of readdirSync(downloads)) rmSync(join(downloads, name));
      await page.getByTestId("handoff-panel").getByText(stored.package_id).waitFor();
      await page.getByRole("button", { name: "Re-export" }).click();
      await notice(page, "results-notice", `Re-exported handoff package ${stored.package_id}.`);
      // The stored manifest comes back as the command returns it, re-indented.
      const again = readFileSync(await waitForFile(downloads, /\.json$/), "utf8");
      assert.ok(again.endsWith("}\n"));
      assert.deepEqual(JSON.parse(again), manifest);
      // Each saved file was shown in its folder.
      assert.ok(readFileSync(join(home, "revealed.txt"), "utf8").includes(downloads));
    },
  ],
];

async function waitForFile(folder, pattern, ms = 20_000) {
  const end = Date.now() + ms;
  for (;;) {
    try {
      return downloaded(folder, pattern);
    } catch (error) {
      if (Date.now() > end) throw error;
      await new Promise((r) => setTimeout(r, 100));
    }
  }
}
