// The analysis screens against the real back end and moto_server: the resource inventory and the
// health metrics over a live AWS scan and a metric collection, the scan history over stored runs
// (two rows the commands cannot make are written into the store), and governance with owners,
// org units, a handoff package and the weekly pack.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  expectKeyboardReachable,
  freePort,
  ipc,
  navigate,
  openDashboard,
  pdfPages,
  pdfText,
  shoot,
  startMoto,
  waitForDownload,
  writeStore,
} from "./helpers.mjs";

const BOM = "\uFEFF";

export async function prepare({ home }) {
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
  const { moto, motoUrl, motoIds } = await startMoto();
  return {
    args: motoUrl ? ["--aws-endpoint", motoUrl, ...endpointArgs] : endpointArgs,
    env: { PATH: `${bin}:${process.env.PATH}` },
    context: { motoUrl, motoIds },
    close: async () => moto?.kill(),
  };
}

let scanned = false;
// A live scan of the moto AWS profile "café-dev" and a DigitalOcean account "生产账户" whose API
// is a closed local port (its checks fail), then a metric collection. Runs once per suite.
async function liveData(page) {
  if (scanned) return;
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
  const accounts = (await ipc(page, "list_cloud_profiles")).map((a) => a.id);
  const scan = {
    awsProfile: null,
    awsRegion: null,
    selectedAccounts: ["aws_local:café-dev", ...accounts],
    demoMode: false,
    includeKubernetes: false,
    kubeconfigPath: null,
    kubeContext: null,
    includeAiRuntime: false,
  };
  await ipc(page, "run_scan", scan);
  await ipc(page, "run_scan", { ...scan, selectedAccounts: ["aws_local:café-dev"] });
  await ipc(page, "collect_metrics", { awsProfile: null, awsRegion: null });
  scanned = true;
}

const requestsOf = (page, command) => {
  const seen = [];
  page.on("request", (request) => {
    if (request.url().endsWith(`/ipc/${command}`))
      seen.push(JSON.parse(request.postData() || "{}"));
  });
  return seen;
};

// A round trip from the page to the back end: the requests the page made before it have all been
// reported here by the time it returns, so counts read afterwards are complete.
const settled = (page) => ipc(page, "get_setting", { key: "currency" });

// The fake opener's notes (bin/xdg-open), one folder a line.
const revealed = (home) => {
  try {
    return readFileSync(join(home, "revealed.txt"), "utf8").split("\n").filter(Boolean);
  } catch {
    return [];
  }
};

// The opener runs apart from the command that started it: waits for a note about the folder
// after the first `after` lines.
async function waitForReveal(home, folder, after, ms = 20_000) {
  const end = Date.now() + ms;
  const shown = () =>
    revealed(home)
      .slice(after)
      .some((line) => line.includes(folder));
  while (!shown()) {
    assert.ok(Date.now() < end, `${folder} was shown in its folder`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export const tests = [
  [
    "inventory: provider rows, selections, account cards, column-chosen CSV and PDF",
    async ({ page, url, outDir, downloads, motoUrl }) => {
      if (!motoUrl) return console.log("# skipped: moto_server is not available");
      await openDashboard(page, url);
      await liveData(page);
      // One more provider, with text a PDF font cannot draw; the scanned findings keep their
      // account attribution.
      const live = await ipc(page, "get_scan_results");
      const extra = [
        {
          id: "disk-云硬盘-01",
          provider: "Tencent Cloud",
          region: "ap-guangzhou",
          resource_type: "CBS Disk",
          details: 'Idle "café" disk, =SUM(A1)',
          estimated_monthly_cost: 12.5,
          action_type: "DELETE",
        },
      ];
      await ipc(page, "replace_scan_results", { resources: [...live, ...extra] });
      const findings = await ipc(page, "get_enriched_scan_results");
      const aws = findings.filter((f) => f.provider === "AWS");
      assert.ok(aws.length > 0 && aws.every((f) => f.account_id === "aws_local:café-dev"));

      await navigate(page, "resource_inventory");
      await page.locator('[data-screen="ProviderResourcesScreen"]').waitFor();
      const table = page.getByTestId("provider-table");
      await table.locator('[data-provider="aws"]').waitFor();
      await table.locator('[data-provider="tencent"]').waitFor();
      const awsCells = await table.locator('[data-provider="aws"] td').allInnerTexts();
      assert.equal(awsCells[1], "AWS");
      assert.equal(Number(awsCells[4]), aws.length);
      await expectKeyboardReachable(page, ["Refresh", "Export CSV", "Export PDF"]);
      await shoot(page, outDir, "inventory");

      // Sorting by provider ascending puts AWS first.
      await page.getByRole("button", { name: /^Provider/ }).click();
      await page.getByRole("button", { name: /^Provider/ }).click();
      const firstRow = await table.locator("tbody tr").first().getAttribute("data-provider");
      assert.equal(firstRow, "aws");

      // One provider: the scope, the account card and its filter.
      await table.locator('[data-provider="tencent"]').click();
      await page.getByText("Provider Detail: Tencent Cloud").waitFor();
      await page.getByRole("button", { name: "Clear Selection" }).waitFor();
      assert.equal(await page.locator("[data-detail-id]").count(), 1);
      await page.getByTestId("account-cards").locator('[data-account="unattributed"]').waitFor();
      await page.getByRole("button", { name: "Clear Selection" }).click();

      const card = page.getByTestId("account-cards").locator('[data-account="aws_local:café-dev"]');
      await card.locator("button").first().click();
      await page
        .getByTestId("slice-counts")
        .filter({ hasText: "Active account filter: AWS (café-dev)" })
        .waitFor();
      assert.equal(await page.locator("[data-detail-id]").count(), aws.length);
      await card.locator("button").first().click();

      // Columns: Details and Region off, then the CSV of two selected rows in display order.
      await page.getByLabel("Details", { exact: true }).uncheck();
      await page.getByLabel("Region", { exact: true }).uncheck();
      const shown = await page
        .locator("[data-detail-id]")
        .evaluateAll((rows) => rows.map((r) => r.dataset.detailId));
      await page.getByLabel(`Select ${shown[0]}`, { exact: true }).check();
      await page.getByLabel("Select disk-云硬盘-01", { exact: true }).check();
      await page.getByRole("button", { name: "Export CSV" }).click();
      await page
        .getByTestId("inventory-status")
        .filter({ hasText: "CSV exported (2 rows)." })
        .waitFor();
      const date = new Date().toISOString().slice(0, 10);
      const csv = readFileSync(
        await waitForDownload(downloads, new RegExp(`^provider-resources-${date}\\.csv$`)),
        "utf8",
      );
      const byId = Object.fromEntries(findings.map((f) => [f.id, f]));
      const order = shown.filter((id) => id === shown[0] || id === "disk-云硬盘-01");
      const line = (f) =>
        [
          f.provider,
          f.resource_type,
          f.id,
          (f.estimated_monthly_cost ?? 0).toFixed(2),
          f.action_type,
        ].join(",");
      assert.equal(
        csv,
        BOM +
          "Provider,Type,Resource ID,Potential Waste ($/mo),Suggested Action\n" +
          order.map((id) => line(byId[id])).join("\n"),
      );

      // The last column cannot be cleared; five columns give a portrait PDF.
      await page.getByRole("button", { name: "Export PDF" }).click();
      await page
        .getByTestId("inventory-status")
        .filter({ hasText: "PDF exported (2 rows)." })
        .waitFor();
      const pdf = await waitForDownload(
        downloads,
        new RegExp(`^provider-resources-${date}\\.pdf$`),
      );
      const text = pdfText(pdf);
      assert.match(text, /Provider Resources Export/);
      assert.match(text, /Rows: 2/);
      assert.match(text, /disk-\?\?\?-01/);
      for (const label of ["Provider", "Type", "Resource ID", "Suggested Action"]) {
        await page.getByLabel(label, { exact: true }).uncheck();
      }
      const last = page.getByLabel("Potential Waste ($/mo)", { exact: true });
      await last.click();
      assert.ok(await last.isChecked(), "the last export column stays");

      // An account card's PDF is named after the account key, its title carries the accent.
      await page.getByLabel("Details", { exact: true }).check();
      await card.getByRole("button", { name: "PDF" }).click();
      await page
        .getByTestId("inventory-status")
        .filter({ hasText: "PDF exported for aws_local:café-dev" })
        .waitFor();
    },
  ],
  [
    "history: runs, details, prior-run deltas, coverage, audit PDF and delete",
    async ({ page, url, outDir, downloads, home, motoUrl }) => {
      if (!motoUrl) return console.log("# skipped: moto_server is not available");
      await openDashboard(page, url);
      await liveData(page);
      await ipc(page, "save_setting", { key: "currency", value: "EUR" });
      const stored = await ipc(page, "get_scan_history");
      assert.ok(stored.length >= 2);
      // Two rows no command makes: a time in milliseconds, and findings that are not JSON.
      const newest = stored[0];
      writeStore(
        home,
        "INSERT INTO scan_history (scanned_at, total_waste, resource_count, status, results_json, scan_meta) VALUES (?, ?, ?, ?, ?, ?)",
        [
          newest.scanned_at - 7200,
          3.5,
          4,
          "completed",
          "{broken",
          JSON.stringify({
            scanned_accounts: ["DigitalOcean (生产账户)"],
            scan_check_failures: [
              {
                account: "生产账户",
                check: "do_droplet_idle",
                count: 3,
                provider: "digitalocean",
                text: "3 resource(s) could not be checked: droplet metrics refused",
              },
            ],
          }),
        ],
      );
      writeStore(
        home,
        "INSERT INTO scan_history (scanned_at, total_waste, resource_count, status, results_json, scan_meta) VALUES (?, ?, ?, ?, ?, ?)",
        [
          (newest.scanned_at - 86400 * 400) * 1000,
          1,
          1,
          "completed",
          JSON.stringify([
            {
              id: "old-1",
              provider: "AWS",
              resource_type: "EBS Volume",
              details: "old",
              estimated_monthly_cost: 1,
              action_type: "DELETE",
            },
          ]),
          null,
        ],
      );
      await navigate(page, "history");
      await page.locator('[data-screen="HistoryScreen"]').waitFor();
      const list = page.getByTestId("history-list");
      await list.locator("[data-run-id]").first().waitFor();
      const runs = await ipc(page, "get_scan_history");
      assert.equal(await list.locator("[data-run-id]").count(), runs.length);
      await expectKeyboardReachable(page, ["Refresh"]);

      // The millisecond row shows the date of its instant.
      const ms = runs.find((r) => r.scanned_at > 1e12);
      const msDate = new Date(ms.scanned_at);
      const pad = (n) => String(n).padStart(2, "0");
      const expectedText = `${msDate.getFullYear()}-${pad(msDate.getMonth() + 1)}-${pad(msDate.getDate())} ${pad(msDate.getHours())}:${pad(msDate.getMinutes())}`;
      await list.locator(`[data-run-id="${ms.id}"]`).getByText(expectedText).waitFor();

      // The unreadable row: no findings, yet its stored count.
      const broken = runs.find((r) => r.results_json === "{broken");
      await list.locator(`[data-run-id="${broken.id}"] button`).first().click();
      const details = page.getByTestId("run-details");
      // Its zero findings come with the checks that could not judge everything: it is not
      // called clean.
      await details
        .getByTestId("run-findings-unchecked")
        .getByText("3 resources could not be checked")
        .waitFor();
      assert.equal(await details.getByText("Clean Bill of Health").count(), 0);
      const failures = details.getByTestId("check-failures");
      await failures.getByText("3 resources could not be checked").waitFor();
      await failures.getByRole("button", { name: "Show details" }).click();
      await failures
        .getByText(
          "DigitalOcean · 生产账户 · do_droplet_idle: 3 resources not checked: droplet metrics refused",
        )
        .waitFor();
      await details
        .getByText("Issues Found")
        .locator("..")
        .getByText("4", { exact: true })
        .waitFor();

      // The newest live run against the older one.
      const liveRuns = runs.filter((r) => r.scanned_at < 1e12 && r.results_json !== "{broken");
      const [current, prior] = [liveRuns[0], runs[runs.indexOf(liveRuns[0]) + 1]];
      await list.locator(`[data-run-id="${current.id}"] button`).first().click();
      await details.getByText("Loading coverage checks...").waitFor({ state: "detached" });
      await page.getByTestId("coverage-report").locator('[data-coverage-provider="AWS"]').waitFor();
      const findingsDelta = current.resource_count - prior.resource_count;
      await page
        .getByTestId("comparison")
        .getByText(findingsDelta > 0 ? `+${findingsDelta}` : String(findingsDelta), { exact: true })
        .waitFor();
      await shoot(page, outDir, "history");

      const revealedBefore = revealed(home).length;
      await details.getByRole("button", { name: "Export PDF" }).click();
      const dialog = page.getByRole("dialog").filter({ hasText: "Export PDF Options" });
      assert.ok(await dialog.getByLabel("Add checklist columns").isChecked());
      await dialog.getByRole("button", { name: "Export PDF" }).click();
      await dialog.waitFor({ state: "detached" });
      const local = new Date(current.scanned_at * 1000);
      const fileDate = `${local.getFullYear()}-${pad(local.getMonth() + 1)}-${pad(local.getDate())}`;
      const pdf = await waitForDownload(downloads, new RegExp(`^audit_report_${fileDate}\\.pdf$`));
      const text = pdfText(pdf);
      assert.match(text, /Veydrin Audit Report/);
      assert.match(text, /4\) Detailed Findings Checklist/);
      assert.match(text, /€/);
      assert.match(text, /AWS \(café-dev\)/);
      await waitForReveal(home, downloads, revealedBefore);

      // Deleting the selected run closes its details.
      await list
        .locator(`[data-run-id="${current.id}"]`)
        .getByRole("button", { name: "Delete Record" })
        .click();
      const confirm = page.getByRole("dialog").filter({ hasText: "Delete History Record" });
      await confirm
        .getByText("Delete this history record from local storage? This cannot be undone.")
        .waitFor();
      await confirm.getByRole("button", { name: "Delete", exact: true }).click();
      await list.locator(`[data-run-id="${current.id}"]`).waitFor({ state: "detached" });
      await page.getByText("Select a scan record").waitFor();
      assert.equal((await ipc(page, "get_scan_history")).length, runs.length - 1);
      await ipc(page, "save_setting", { key: "currency", value: "USD" });
    },
  ],
  [
    "governance: windows, cards, tables, recommendations and the weekly pack",
    async ({ page, url, outDir, downloads, browser, motoUrl }) => {
      if (!motoUrl) return console.log("# skipped: moto_server is not available");
      await browser.grantPermissions(["clipboard-read", "clipboard-write"], { origin: url });
      await openDashboard(page, url);
      await liveData(page);
      await ipc(page, "save_setting", { key: "currency", value: "EUR" });
      // Owners in an org unit, one finding assigned, and a handoff package.
      await ipc(page, "upsert_org_unit_record", {
        id: "ou-fin",
        name: "Finance Ops",
        parentId: null,
        isActive: true,
      });
      await ipc(page, "upsert_finding_owner_record", {
        id: "owner-ana",
        displayName: "Ana Müller",
        email: null,
        orgUnitId: "ou-fin",
        role: "owner",
        isActive: true,
      });
      const [first] = await ipc(page, "get_scan_results");
      await ipc(page, "assign_finding_owner_record", {
        resourceId: first.id,
        provider: first.provider,
        ownerId: "owner-ana",
        reopenReason: null,
      });

      const loads = requestsOf(page, "get_governance_stats");
      await navigate(page, "governance");
      await page.locator('[data-screen="GovernanceScreen"]').waitFor();
      await page.getByTestId("governance-cards").waitFor();
      assert.deepEqual(loads.at(-1), { windowDays: 30, demoMode: false });
      await page.getByTestId("governance-org").getByText("Finance Ops").waitFor();
      const stats = await ipc(page, "get_governance_stats", { windowDays: 30, demoMode: false });
      const recs = page.getByTestId("governance-recommendations");
      // One lifecycle record, none closed; most runs found waste; the DigitalOcean checks failed.
      await recs.getByText("Closure rate is 0.0%. Shift weekly review", { exact: false }).waitFor();
      await recs
        .getByText("High positive scan rate indicates recurring waste", { exact: false })
        .waitFor();
      if (stats.error_taxonomy.total_failed_checks > 0) {
        await page
          .getByTestId("governance-taxonomy")
          .getByText(`Failed checks: ${stats.error_taxonomy.total_failed_checks} · Taxonomy v1`)
          .waitFor();
      }
      await expectKeyboardReachable(page, [
        "7 Days",
        "Refresh",
        "Copy Weekly Pack",
        "PDF Report",
        "CSV",
      ]);
      await shoot(page, outDir, "governance");

      await page.getByRole("button", { name: "7 Days" }).click();
      await page.getByText("Window: 7 days.", { exact: false }).waitFor();
      await page.getByText("Window: 7 days", { exact: true }).waitFor();
      assert.deepEqual(loads.at(-1), { windowDays: 7, demoMode: false });

      await page.getByRole("button", { name: "Copy Weekly Pack" }).click();
      await page
        .getByTestId("governance-status")
        .filter({ hasText: "Weekly governance pack copied." })
        .waitFor();
      const pack = await page.evaluate(() => navigator.clipboard.readText());
      assert.match(
        pack,
        /^Veydrin Governance Weekly Pack \(7d\)\nGenerated: \d{4}-\d\d-\d\d \d\d:\d\d UTC\n\nScan Runs: /,
      );
      assert.match(pack, /\nIdentified Savings: €\d+\.\d\d\n/);
      assert.match(
        pack,
        /\nOrg Lifecycle Summary:\n1\. Finance Ops: total 1, assigned 1, in-progress 0, closed 0\n/,
      );

      // Ninety daily points: a PDF over several pages, and the CSV.
      await page.getByRole("button", { name: "90 Days" }).click();
      await page.getByText("Window: 90 days.", { exact: false }).waitFor();
      // The window shows at once; the figures (and the exports made of them) follow its load.
      await page.getByText("Window: 90 days", { exact: true }).waitFor();
      const stats90 = await ipc(page, "get_governance_stats", { windowDays: 90, demoMode: false });
      const stamp = new Date(stats90.generated_at * 1000).toISOString().slice(0, 10);
      await page.getByRole("button", { name: "PDF Report" }).click();
      await page
        .getByTestId("governance-status")
        .filter({ hasText: "Governance PDF exported." })
        .waitFor();
      const pdf = await waitForDownload(
        downloads,
        new RegExp(`^governance_weekly_pack_${stamp}\\.pdf$`),
      );
      assert.ok(pdfPages(pdf) >= 3, "ninety days run over several pages");
      const text = pdfText(pdf);
      assert.match(text, /Governance Weekly Report/);
      assert.match(text, /Window: 90 days/);
      assert.match(text, /€\d+\.\d\d/);
      assert.match(text, /AWS \(café-dev\)/);
      assert.match(text, /\(\?\?\?\?\)/);
      assert.match(text, /Page 1\/\d/);

      await page.getByRole("button", { name: "CSV", exact: true }).click();
      await page
        .getByTestId("governance-status")
        .filter({ hasText: "Governance CSV exported." })
        .waitFor();
      const csv = readFileSync(
        await waitForDownload(downloads, new RegExp(`^governance_weekly_pack_${stamp}\\.csv$`)),
        "utf8",
      );
      assert.ok(csv.startsWith(`${BOM}Section,Metric,Value\nSummary,Window Days,90\n`));
      const lines = csv.split("\n");
      const daily = lines.indexOf("Date,Scan Runs,Findings,Savings,Estimated CO2e,Check Success");
      assert.equal(lines[daily + 91], "");
      assert.deepEqual(
        lines.slice(daily + 1, daily + 91).map((l) => l.split(",")[0]),
        stats90.daily.map((d) => d.day_date),
      );
      assert.ok(lines.includes("Finance Ops,0,1,0,0,1"));
      assert.ok(csv.includes("生产账户"), "the CSV keeps the full account name");
      await ipc(page, "save_setting", { key: "currency", value: "USD" });
    },
  ],
  [
    "governance: demo mode, and a failing load with Retry",
    async ({ page, url }) => {
      await openDashboard(page, url);
      await page.route("**/ipc/get_governance_stats", (route) =>
        route.fulfill({
          status: 400,
          contentType: "application/json",
          body: '"database is locked"',
        }),
      );
      await navigate(page, "governance");
      await page.getByText("Failed to load governance view: database is locked").waitFor();
      await page.unroute("**/ipc/get_governance_stats");
      await page.evaluate(() => localStorage.setItem("vdn_is_demo_mode", "true"));
      await page.getByRole("button", { name: "Retry" }).click();
      await page.getByText("Demo mode data set active").waitFor();
      await page.getByText("Demo data is active.", { exact: false }).waitFor();
    },
  ],
  [
    "health metrics: collection, filters, and the 120 s and 30 s timers under a fixed clock",
    async ({ page, url, outDir, motoUrl }) => {
      if (!motoUrl) return console.log("# skipped: moto_server is not available");
      await page.clock.install();
      await openDashboard(page, url);
      await liveData(page);
      const metricLoads = requestsOf(page, "get_resource_metrics");
      const snapshots = requestsOf(page, "get_monitor_snapshots");
      const collections = requestsOf(page, "collect_metrics");
      await navigate(page, "health_metrics");
      await page.locator('[data-screen="MonitorScreen"]').waitFor();
      await page.getByTestId("metric-cards").locator("[data-metric-id]").first().waitFor();
      assert.deepEqual(snapshots.at(-1), { demoMode: false, windowDays: 30 });
      const rows = await ipc(page, "get_resource_metrics", { demoMode: false });
      const accountRows = rows.filter((r) => r.resource_type === "Connected Account").length;
      assert.ok(accountRows >= 1);
      await page
        .getByText("Connected Accounts")
        .locator("..")
        .getByText(String(accountRows), { exact: true })
        .waitFor();
      await page.getByText("Fresh Data").waitFor();
      await expectKeyboardReachable(page, ["7 Days", "30 Days", "90 Days", "Refresh Metrics"]);
      await shoot(page, outDir, "health-metrics");

      // Time stands still from here: a new window loads at once and starts the 120 s timer.
      await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1_000);
      await page.getByRole("button", { name: "7 Days" }).click();
      await page.getByText("Health Metrics Trend (7d)").waitFor();
      // Effects run after the next frame, which the paused clock holds back. The window's load
      // asks for the metrics first, then for the snapshots.
      const [windowLoad] = await Promise.all([
        page.waitForRequest((r) => r.url().endsWith("/ipc/get_monitor_snapshots")),
        page.clock.runFor(100),
      ]);
      assert.deepEqual(JSON.parse(windowLoad.postData()), { demoMode: false, windowDays: 7 });
      const afterWindow = metricLoads.length;
      await page.clock.runFor(119_000);
      await settled(page);
      assert.equal(metricLoads.length, afterWindow);
      await Promise.all([
        page.waitForRequest((r) => r.url().endsWith("/ipc/get_resource_metrics")),
        page.clock.runFor(1_000),
      ]);
      assert.equal(metricLoads.length, afterWindow + 1);
      assert.equal(metricLoads.at(-1).demoMode, false);
      // The 30 s tick moves the age on without a load. The age shows whole minutes, so one tick
      // may stay within the same minute: two ticks always cross into the next one.
      const age = () => page.getByTestId("freshness").innerText();
      const shownAge = await age();
      await page.clock.runFor(60_000);
      await page.waitForFunction(
        (before) => document.querySelector('[data-testid="freshness"]').innerText !== before,
        shownAge,
      );
      await settled(page);
      assert.equal(metricLoads.length, afterWindow + 1);
      // 31 minutes without new data make it stale.
      await page.clock.runFor(31 * 60_000);
      await page.getByText("Stale Data").waitFor();

      await page.getByRole("button", { name: "Refresh Metrics" }).click();
      await page.getByRole("button", { name: "Refresh Metrics" }).waitFor();
      assert.deepEqual(collections.at(-1), { awsProfile: null, awsRegion: null });
      assert.deepEqual(snapshots.at(-1), { demoMode: false, windowDays: 7 });

      await page.getByPlaceholder("Search ID, resource, account...").fill("connected account");
      assert.equal(await page.locator("[data-metric-id]").count(), accountRows);
      await page.getByText("Search is narrowing the dataset.", { exact: false }).waitFor();
      await page.getByPlaceholder("Search ID, resource, account...").fill("no-such-row");
      await page.getByText("No Health Metrics Yet").waitFor();

      // Demo mode never collects.
      await page.evaluate(() => localStorage.setItem("vdn_is_demo_mode", "true"));
      const collected = collections.length;
      await Promise.all([
        page.waitForRequest((r) => r.url().endsWith("/ipc/get_resource_metrics")),
        page.getByRole("button", { name: "Refresh Metrics" }).click(),
      ]);
      await page.getByRole("button", { name: "Refresh Metrics" }).waitFor();
      await settled(page);
      assert.equal(collections.length, collected);
      assert.equal(metricLoads.at(-1).demoMode, true);
      await page.clock.resume();
    },
  ],
];
