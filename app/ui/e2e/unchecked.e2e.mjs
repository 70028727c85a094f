// A scan that could not read an account, against the real back end: a Linode account whose
// token a fake Linode API refuses, and the GPU inspection on a machine without its tools. No
// screen and no report may call such a scan clean: the dashboard's dialog, the results, the
// history with its coverage and PDF, the results PDF and the handoff pack say what could not be
// checked and list the records.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createServer } from "node:http";
import { ipc, navigate, openDashboard, pdfText, shoot, waitForDownload } from "./helpers.mjs";

// Linode API v4 (https://techdocs.akamai.com/linode-api/reference/api): a bad token is refused
// with 401 and the error list {"errors":[{"reason":"..."}]}; a good one lists empty pages
// {"data":[],"page":1,"pages":1,"results":0}.
const goodToken = "good-token-0123456789";

function startFakeLinode() {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push({ method: request.method, path: request.url });
    const good = request.headers.authorization === `Bearer ${goodToken}`;
    response.writeHead(good ? 200 : 401, { "Content-Type": "application/json" });
    response.end(
      JSON.stringify(
        good
          ? { data: [], page: 1, pages: 1, results: 0 }
          : { errors: [{ reason: "Invalid Token" }] },
      ),
    );
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () =>
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        requests,
        close: () => server.close(),
      }),
    ),
  );
}

export async function prepare({ home }) {
  const linode = await startFakeLinode();
  // The GPU tools are nowhere on the harness's PATH; the desktop's opener is a fake.
  const bin = join(home, "bin");
  mkdirSync(bin);
  writeFileSync(join(bin, "xdg-open"), "#!/bin/sh\nexit 0\n", { mode: 0o755 });
  const path = [bin, "/usr/bin", "/bin"].join(":");
  const gpuTools = ["nvidia-smi", "rocm-smi"].filter((tool) =>
    ["/usr/bin", "/bin"].some((dir) => existsSync(join(dir, tool))),
  );
  return {
    args: ["--endpoint", `linode/api=${linode.url}`],
    env: { PATH: path },
    context: { linode, gpuTools },
    close: async () => linode.close(),
  };
}

// --- helpers ------------------------------------------------------------------------------------

// Texts that call a scan clean or complete, in any screen or report.
const cleanWording = [
  /Clean Bill of Health/i,
  /zero\s+wasted/i,
  /\bwasted resources based on\b/i,
  /No Issues Found/i,
  /infrastructure is clean/i,
  /No wasted resources (detected|were identified)/i,
  /Awesome!/,
];

function assertNoCleanWording(text, where) {
  for (const pattern of cleanWording)
    assert.ok(!pattern.test(text), `${where} says ${pattern}: ${text.match(pattern)?.[0]}`);
}

const refusedLine = "Linode · linode-prod: login refused: 401 Unauthorized: Invalid Token";
const gpuLine = "AI Runtime · this machine · GPU devices: not available on this machine";

function clearFolder(folder) {
  for (const name of readdirSync(folder)) rmSync(join(folder, name), { recursive: true });
}

async function scanRefusedAccount(page, url) {
  await openDashboard(page, url);
  // One account answers and holds nothing; the other's token is refused.
  for (const [name, token] of [
    ["linode-dev", goodToken],
    ["linode-prod", "refused-token-0123456789"],
  ])
    await ipc(page, "save_cloud_profile", {
      provider: "linode",
      name,
      credentials: JSON.stringify({ token }),
    });
  await page.getByRole("button", { name: "Start Cloud Scan" }).click();
  const wizard = page.getByTestId("scan-wizard");
  await wizard.getByRole("button", { name: /linode-prod/ }).waitFor();
  await wizard.getByRole("button", { name: "Select All" }).click();
  await wizard.getByRole("button", { name: "Deselect All" }).waitFor();
  // The GPU inspection is on by default.
  await wizard.getByRole("button", { name: /Next Step \(3\)/ }).click();
  await wizard.getByRole("button", { name: "Start Scan" }).click();
}

// --- tests --------------------------------------------------------------------------------------

export const tests = [
  [
    "a scan with a refused account is clean nowhere and lists its records",
    async ({ page, url, outDir, downloads, linode, gpuTools }) => {
      if (gpuTools.length) return console.log(`# skipped: ${gpuTools} installed on this machine`);
      clearFolder(downloads);
      await scanRefusedAccount(page, url);

      // The dialog that would have said "Clean Bill of Health!".
      const dialog = page.getByRole("dialog", { name: "1 account could not be read" });
      await dialog.waitFor({ timeout: 120_000 });
      await dialog.getByTestId("check-failures-list").getByText(refusedLine).waitFor();
      await dialog.getByText(gpuLine).waitFor();
      assertNoCleanWording(await dialog.innerText(), "the scan's dialog");
      assert.ok(linode.requests.length > 0, "the fake Linode API was asked");
      await shoot(page, outDir, "dialog-refused-account");
      await dialog.getByRole("button", { name: "OK", exact: true }).click();

      // The dashboard keeps the line; the GPU tools stand apart and raise nothing.
      const panel = page.getByTestId("check-failures");
      await panel
        .getByTestId("check-failures-summary")
        .getByText("1 account could not be read")
        .waitFor();
      await page.getByTestId("check-unavailable").getByText(gpuLine).waitFor();
      await panel.getByRole("button", { name: "Show details" }).click();
      await panel.getByText(refusedLine).waitFor();
      assertNoCleanWording(await page.locator("main").innerText(), "the dashboard");

      // The results of a scan without findings.
      await navigate(page, "current_findings");
      await page.getByText("No Findings Among Checked Resources").waitFor();
      await page.getByTestId("check-failures-list").getByText(refusedLine).waitFor();
      assertNoCleanWording(await page.locator("main").innerText(), "the results");
      await shoot(page, outDir, "results-refused-account");

      // The history: the run, its accounts, its coverage and its PDF.
      await navigate(page, "history");
      await page.getByText("0 items").first().click();
      const details = page.getByTestId("run-details");
      await details.getByText("of which 1 could not be read").waitFor();
      await details.getByTestId("coverage-report").getByText("Not checked").first().waitFor();
      await details.getByText("Not available on this machine").first().waitFor();
      await details.getByTestId("run-findings-unchecked").waitFor();
      await details.getByRole("button", { name: "Show details" }).click();
      await details.getByText(refusedLine).waitFor();
      const statuses = await details
        .locator("[data-coverage-provider] li > span:last-child")
        .allInnerTexts();
      assert.ok(statuses.length > 0, "the coverage report has rows");
      assert.ok(!statuses.some((s) => s.trim() === "Clean"), `no check is Clean: ${statuses}`);
      assertNoCleanWording(await details.innerText(), "the history");
      await shoot(page, outDir, "history-refused-account");

      await details.getByRole("button", { name: "Export PDF" }).click();
      const options = page.getByRole("dialog").filter({ hasText: "Export PDF Options" });
      await options.getByRole("button", { name: "Export PDF" }).click();
      const audit = pdfText(await waitForDownload(downloads, /^audit_report_.*\.pdf$/));
      assertNoCleanWording(audit, "the history PDF");
      assert.ok(!/\bClean\b/.test(audit), "no coverage row of the history PDF reads Clean");
      for (const text of [
        "Accounts Scanned",
        "of which 1 could not be read",
        "5) Resources Not Checked",
        "1 account could not be read",
        "login refused: 401 Unauthorized: Invalid Token",
        "not available on this machine",
        "Not checked",
      ])
        assert.ok(audit.includes(text), `the history PDF shows ${text}`);
    },
  ],
  [
    "the results PDF and the handoff pack of that scan list its records",
    async ({ page, url, downloads, gpuTools }) => {
      if (gpuTools.length) return console.log(`# skipped: ${gpuTools} installed on this machine`);
      clearFolder(downloads);
      await openDashboard(page, url);
      // Findings judged by other means stay beside the records of the newest scan.
      await ipc(page, "replace_scan_results", {
        resources: [
          {
            id: "vol-kept",
            provider: "AWS",
            region: "us-east-1",
            resource_type: "EBS Volume",
            details: "Unattached volume",
            estimated_monthly_cost: 3,
            action_type: "DELETE",
          },
        ],
      });
      await navigate(page, "current_findings");
      await page.locator('[data-finding-id="vol-kept"]').waitFor();
      await page
        .getByTestId("check-failures-summary")
        .getByText("1 account could not be read")
        .waitFor();

      await page.getByRole("button", { name: "PDF Report" }).click();
      const dialog = page.getByRole("dialog").filter({ hasText: "Export Report Configuration" });
      await dialog.getByRole("button", { name: "Download PDF" }).click();
      const report = pdfText(await waitForDownload(downloads, /^report_.*\.pdf$/));
      for (const text of [
        "vol-kept",
        "Resources Not Checked",
        "1 account could not be read",
        "login refused: 401 Unauthorized: Invalid Token",
      ])
        assert.ok(report.includes(text), `the results PDF shows ${text}`);
      assertNoCleanWording(report, "the results PDF");

      await page.getByLabel("Audience").selectOption("audit");
      await page.getByRole("button", { name: "Create Handoff Pack" }).click();
      const summary = readFileSync(
        await waitForDownload(downloads, /^handoff_filtered_.*\.txt$/),
        "utf8",
      );
      assert.ok(
        summary.endsWith(
          "\n\nResources Not Checked:\n- 1 account could not be read\n" +
            "- Linode / linode-prod: could not be read: login refused: 401 Unauthorized: Invalid Token." +
            " Credentials were rejected by the provider. Verify access key and secret.\n" +
            "- AI Runtime / this machine / GPU devices: not available on this machine",
        ),
        summary,
      );
      const manifest = JSON.parse(
        readFileSync(await waitForDownload(downloads, /^handoff_filtered_.*\.json$/), "utf8"),
      );
      assert.equal(Object.keys(manifest).at(-1), "check_failures");
      assert.equal(manifest.check_failures[0].provider, "Linode");
      const csv = readFileSync(
        await waitForDownload(downloads, /^handoff_filtered_.*\.csv$/),
        "utf8",
      );
      assert.ok(!csv.includes("Linode"), "the findings CSV holds findings only");
    },
  ],
];
