// A scan of four accounts as a new user meets it, against the real back end: AWS on moto_server
// with every CloudWatch call refused, Linode with two listings refused, Civo with a broken volume
// listing, and DigitalOcean refusing the login; the GPU inspection on a machine without its
// tools. First the DigitalOcean account alone, whose scan reads nothing. Then the results, the
// history's coverage, governance and its weekly pack, and the failure lines say what was and was
// not read. Last, the CSV report of a fixture is the page's file of old, byte for byte.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  ipc,
  navigate,
  openDashboard,
  pdfText,
  repo,
  shoot,
  startMoto,
  waitForDownload,
} from "./helpers.mjs";
import {
  awsPrincipal,
  civoToken,
  linodeToken,
  startCivo,
  startDigitalOcean,
  startLinode,
  startRefusingCloudWatch,
} from "./refused-fakes.mjs";

export async function prepare({ home }) {
  const [linode, civo, digitalocean, cloudwatch] = await Promise.all([
    startLinode(),
    startCivo(),
    startDigitalOcean(),
    startRefusingCloudWatch(),
  ]);
  const { moto, motoUrl } = await startMoto();
  // The GPU tools are nowhere on the harness's PATH; the desktop's opener is a fake.
  const bin = join(home, "bin");
  mkdirSync(bin);
  writeFileSync(join(bin, "xdg-open"), "#!/bin/sh\nexit 0\n", { mode: 0o755 });
  const gpuTools = ["nvidia-smi", "rocm-smi"].filter((tool) =>
    ["/usr/bin", "/bin"].some((dir) => existsSync(join(dir, tool))),
  );
  return {
    // Every AWS service on moto but CloudWatch's metrics, which the refusing fake answers.
    args: [
      ...(motoUrl ? ["--aws-endpoint", motoUrl] : []),
      "--endpoint",
      `aws/monitoring=${cloudwatch.url}`,
      "--endpoint",
      `linode/api=${linode.url}`,
      "--endpoint",
      `civo/api=${civo.url}`,
      "--endpoint",
      `digitalocean/api=${digitalocean.url}`,
    ],
    env: { PATH: [bin, "/usr/bin", "/bin"].join(":") },
    context: { motoUrl, gpuTools, digitalocean, cloudwatch },
    close: async () => {
      for (const fake of [linode, civo, digitalocean, cloudwatch]) fake.close();
      moto?.kill();
    },
  };
}

// --- helpers ------------------------------------------------------------------------------------

// Texts that call a scan clean, or show what the back end wrote for itself.
const untrue = [
  /No Issues Found/i,
  /infrastructure is clean/i,
  /Clean Bill of Health/i,
  /Credential validation failure/i,
  /\(os error \d+\)/,
  /service error:/,
  /User: arn:/,
];

function assertTrue(text, where) {
  for (const pattern of untrue)
    assert.ok(!pattern.test(text), `${where} says ${pattern}: ${text.match(pattern)?.[0]}`);
}

const refusedLogin =
  "DigitalOcean · do-prod: login refused: 401 Unauthorized: DigitalOcean Auth Failed. " +
  "Credentials were rejected by the provider. Verify access key and secret.";
const gpuLine = "AI Runtime · this machine · GPU devices: not available on this machine";

function clearFolder(folder) {
  for (const name of readdirSync(folder)) rmSync(join(folder, name), { recursive: true });
}

// Every saved account and the AWS profile chosen, the GPU inspection on (its default), then
// the scan started.
async function startScanOfAll(page, names) {
  await page.getByRole("button", { name: "Start Cloud Scan" }).click();
  const wizard = page.getByTestId("scan-wizard");
  for (const name of names) {
    const entry = wizard.getByRole("button", { name: new RegExp(name) });
    const chosen = wizard.locator('button[aria-pressed="true"]').filter({ hasText: name });
    // The list may load again while the dialog opens, which drops an early choice.
    for (let tries = 0; (await chosen.count()) === 0; tries += 1) {
      assert.ok(tries < 10, `${name} could not be chosen`);
      await entry.click();
      await chosen.waitFor({ timeout: 1000 }).catch(() => {});
    }
  }
  await wizard.getByRole("button", { name: `Next Step (${names.length + 1})` }).click();
  await wizard.getByRole("button", { name: "Start Scan" }).click();
  return wizard;
}

// The status a check of a provider's block has in the history's coverage report.
async function coverageStatuses(details, provider) {
  const block = details.locator(`[data-coverage-provider="${provider}"]`);
  await block.waitFor();
  const rows = await block
    .locator("li")
    .evaluateAll((items) =>
      items.map((item) => [...item.children].map((child) => child.textContent.trim())),
    );
  return new Map(rows);
}

// --- tests --------------------------------------------------------------------------------------

export const tests = [
  [
    "a scan whose only account refuses the login ends on a screen that says so",
    async ({ page, url, outDir, gpuTools, digitalocean }) => {
      if (gpuTools.length) return console.log(`# skipped: ${gpuTools} installed on this machine`);
      await openDashboard(page, url);
      await ipc(page, "save_cloud_profile", {
        provider: "digitalocean",
        name: "do-prod",
        credentials: "dop_v1_refused-token",
      });
      const wizard = await startScanOfAll(page, ["do-prod"]);

      // The dialog's end: each account's reason, the missing tools apart.
      const unread = wizard.getByTestId("unread-scan");
      await unread.waitFor({ timeout: 120_000 });
      await unread.getByText("Scan did not complete").waitFor();
      await unread.getByTestId("unread-scan-list").getByText(refusedLogin).waitFor();
      await unread.getByTestId("check-unavailable").getByText(gpuLine).waitFor();
      assertTrue(await wizard.innerText(), "the scan dialog");
      assert.ok(digitalocean.requests.length > 0, "the fake DigitalOcean API was asked");
      await shoot(page, outDir, "dialog-nothing-read");
      await wizard.getByRole("button", { name: "Close" }).click();

      // The dashboard and the results, which hold no findings, say the same.
      await page.getByTestId("unread-scan").getByText(refusedLogin).waitFor();
      await navigate(page, "current_findings");
      const results = page.locator('[data-screen="ResourcesTable"]');
      await results.getByText("No Account Could Be Read").waitFor();
      await results.getByTestId("unread-scan-list").getByText(refusedLogin).waitFor();
      assertTrue(await page.locator("main").innerText(), "the results");
      await shoot(page, outDir, "results-nothing-read");
    },
  ],
  [
    "a partly refused scan of four accounts: results, coverage, governance and failure words",
    async ({ page, url, outDir, downloads, motoUrl, gpuTools, cloudwatch }) => {
      if (!motoUrl) return console.log("# skipped: moto_server is not available");
      if (gpuTools.length) return console.log(`# skipped: ${gpuTools} installed on this machine`);
      clearFolder(downloads);
      await openDashboard(page, url);
      await ipc(page, "save_aws_profile", {
        name: "aws-prod",
        key: "testing",
        secret: "testing",
        region: "us-east-1",
      });
      for (const [provider, name, token] of [
        ["linode", "lin-prod", linodeToken],
        ["civo", "civo-prod", civoToken],
      ])
        await ipc(page, "save_cloud_profile", {
          provider,
          name,
          credentials: JSON.stringify({ token }),
        });
      if (!(await ipc(page, "list_cloud_profiles")).some((a) => a.name === "do-prod"))
        await ipc(page, "save_cloud_profile", {
          provider: "digitalocean",
          name: "do-prod",
          credentials: "dop_v1_refused-token",
        });
      await startScanOfAll(page, ["aws-prod", "lin-prod", "civo-prod", "do-prod"]);
      await page.locator("[data-finding-id]").first().waitFor({ timeout: 180_000 });
      assert.ok(cloudwatch.requests.length > 0, "CloudWatch was asked, and refused");

      // The results: the scan read something, so the older scan's screen is gone.
      assert.equal(await page.getByTestId("unread-scan").count(), 0);
      const panel = page.getByTestId("check-failures");
      await panel
        .getByTestId("check-failures-summary")
        .getByText(/1 account could not be read/)
        .waitFor();
      await panel.getByRole("button", { name: "Show details" }).click();
      const lines = await panel.getByTestId("check-failures-list").locator("li").allInnerTexts();
      assert.ok(lines.includes(refusedLogin), `the refused login: ${lines.join("\n")}`);
      const cloudwatchLine = lines.find((line) =>
        line.startsWith("AWS · aws-prod · Underutilized EBS"),
      );
      assert.ok(cloudwatchLine, `a line for Underutilized EBS: ${lines.join("\n")}`);
      assert.match(
        cloudwatchLine,
        /403 Forbidden: AccessDenied: Not authorized to perform: cloudwatch:GetMetricStatistics because no identity-based policy allows the cloudwatch:GetMetricStatistics action \(needs cloudwatch:GetMetricStatistics\)$/,
      );
      assert.ok(
        lines.some((line) =>
          /^Linode · lin-prod · Idle NodeBalancers: 401 Unauthorized: Your OAuth token is not authorized to use this endpoint\.$/.test(
            line,
          ),
        ),
        lines.join("\n"),
      );
      assert.ok(
        lines.some((line) => line.startsWith("Civo · civo-prod · Unattached Volumes: 500")),
      );
      for (const line of lines) assertTrue(line, "a failure line");
      assert.ok(!lines.join("\n").includes(awsPrincipal), "no caller ARN");
      await shoot(page, outDir, "results-partly-refused");

      // The history's coverage report: a check with a record is not checked, whatever its
      // findings' keywords match.
      await navigate(page, "history");
      await page.getByTestId("history-list").locator("li").first().click();
      const details = page.getByTestId("run-details");
      const linode = await coverageStatuses(details, "Linode");
      assert.equal(linode.get("Idle NodeBalancers"), "Not checked");
      assert.equal(linode.get("Oversized Linodes"), "Not checked");
      assert.equal(linode.get("Idle Linodes"), "1 issues");
      const aws = await coverageStatuses(details, "AWS");
      assert.equal(aws.get("Underutilized EBS"), "Not checked");
      const digitalOcean = await coverageStatuses(details, "DigitalOcean");
      assert.ok([...digitalOcean.values()].every((status) => status === "Not checked"));
      await shoot(page, outDir, "history-partly-refused");
      await details.getByRole("button", { name: "Export PDF" }).click();
      const options = page.getByRole("dialog").filter({ hasText: "Export PDF Options" });
      await options.getByRole("button", { name: "Export PDF" }).click();
      const audit = pdfText(await waitForDownload(downloads, /^audit_report_.*\.pdf$/));
      for (const check of ["Idle NodeBalancers", "Oversized Linodes", "Underutilized EBS"]) {
        const row = audit.split("\n").find((line) => line.includes(check));
        assert.ok(row?.includes("Not checked"), `the audit PDF's ${check}: ${row}`);
      }

      // Governance: the unread account has no run and no coverage; the refusals are auth.
      await navigate(page, "governance");
      const accounts = page.getByTestId("governance-accounts");
      await accounts.getByText("DIGITALOCEAN (do-prod)").waitFor();
      const coverage = Object.fromEntries(
        (await accounts.locator(":scope > *").allInnerTexts()).map((text) => {
          const [name, figures] = text.split("\n");
          return [name, figures];
        }),
      );
      assert.equal(coverage["DIGITALOCEAN (do-prod)"], "0 runs · 0.0% coverage");
      for (const name of ["AWS (aws-prod)", "LINODE (lin-prod)", "CIVO (civo-prod)"])
        assert.equal(coverage[name], "1 runs · 100.0% coverage", name);
      const taxonomy = await page.getByTestId("governance-taxonomy").innerText();
      const count = (label) => Number(new RegExp(`${label}: (\\d+)`).exec(taxonomy)?.[1] ?? 0);
      const failed = Number(/Failed checks: (\d+)/.exec(taxonomy)[1]);
      assert.ok(count("Authentication / Authorization") >= 4, taxonomy);
      // Only the GPU probe, whose text names no category, is unknown.
      assert.equal(count("Unknown"), 1, taxonomy);
      assert.ok(count("Authentication / Authorization") > failed / 2, taxonomy);
      await page
        .getByTestId("governance-recommendations")
        .getByText(/Most failures are authentication \/ authorization/)
        .waitFor();
      await shoot(page, outDir, "governance-partly-refused");
      await page.getByRole("button", { name: "CSV", exact: true }).click();
      const pack = readFileSync(
        await waitForDownload(downloads, /^governance_weekly_pack_.*\.csv$/),
        "utf8",
      ).split("\n");
      assert.ok(pack.includes("DIGITALOCEAN (do-prod),0,0.0%"), pack.join("\n"));
      assert.ok(pack.includes("AWS (aws-prod),1,100.0%"), pack.join("\n"));
      assert.ok(
        !pack.some((line) => line.startsWith("Unknown,") && !line.startsWith("Unknown,1,")),
      );
    },
  ],
  [
    "the CSV report of the results is the page's file of old, byte for byte",
    async ({ page, url, downloads }) => {
      clearFolder(downloads);
      await openDashboard(page, url);
      const fixture = JSON.parse(
        readFileSync(join(repo, "tests/ui/csv_report_fixture.json"), "utf8"),
      );
      await ipc(page, "replace_scan_results", { resources: fixture });
      await navigate(page, "current_findings");
      await page.locator("[data-finding-id]").first().waitFor();
      await page.getByRole("button", { name: "CSV", exact: true }).click();
      const file = readFileSync(await waitForDownload(downloads, /^veydrin_report_.*\.csv$/));
      const expected = readFileSync(join(repo, "tests/ui/csv_report_expected.csv"));
      // All but the time it was made, which is the page's now.
      const made = /Generated At,([^\n]*)\n/.exec(file.toString("utf8"))[1];
      assert.match(made, /^\d{4}-\d\d-\d\d \d\d:\d\d$/);
      const then = Buffer.from(
        expected
          .toString("utf8")
          .replace("Generated At,2026-12-29 04:42\n", `Generated At,${made}\n`),
        "utf8",
      );
      assert.ok(file.equals(then), "the report differs from the page's file");
    },
  ],
];
