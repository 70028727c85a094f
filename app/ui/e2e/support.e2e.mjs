// The support screens against the real back end: the system log over a 250-line fixture log
// (VDN_LOG_PATH), the audit log with its strict day filter in a fixed time zone, the support
// center's snapshot and runtime signals, and the feedback records in browser storage.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  expectKeyboardReachable,
  ipc,
  navigate,
  openDashboard,
  shoot,
  waitForDownload,
  writeStore,
} from "./helpers.mjs";

const BOM = "\uFEFF";

const readLines = (path) => {
  try {
    return readFileSync(path, "utf8").split("\n");
  } catch {
    return [];
  }
};
async function waitFor(condition, ms = 10_000) {
  const end = Date.now() + ms;
  while (!condition()) {
    assert.ok(Date.now() < end, `condition not met: ${condition}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// The fixture log: 250 lines, CRLF endings on some, a quoted event, a formula-looking event, a
// blank line, a line without a time stamp, markup, and non-Latin text.
const stamp = (n) =>
  `2026-12-17 10:${String(Math.floor(n / 60)).padStart(2, "0")}:${String(n % 60).padStart(2, "0")}.000`;
function fixtureLines() {
  const lines = [];
  for (let n = 1; n <= 250; n += 1) {
    const ts = `[${stamp(n)}]`;
    if (n === 7) lines.push("");
    else if (n === 8) lines.push("plain line without a stamp, written by another program");
    else if (n === 9) lines.push(`${ts} Proxy "corp" check: failed with 407 for 198.51.100.7`);
    else if (n === 10) lines.push(`${ts} =cmd|calc: debug note, leading equals`);
    else if (n === 11) lines.push(`${ts} Update <img src=x onerror=alert(1)>: 更新失败 café`);
    else if (n % 20 === 0) lines.push(`${ts} Scan step ${n}: error while listing volumes`);
    else if (n % 25 === 3) lines.push(`${ts} Local API bind: warn port busy`);
    else if (n % 9 === 0) lines.push(`${ts} Startup phase ${n}: setup complete`);
    else lines.push(`${ts} Scan step ${n}: listed ${n} resources`);
  }
  return lines;
}
const lines = fixtureLines();
// Every third line ends with CRLF; the reader drops the CR, so rows carry the line without it.
const logText = lines.map((line, i) => line + (i % 3 === 0 ? "\r\n" : "\n")).join("");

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
  const logPath = join(home, "logs", "vdn.log");
  mkdirSync(join(home, "logs"));
  writeFileSync(logPath, logText);
  return {
    env: { PATH: `${bin}:${process.env.PATH}`, VDN_LOG_PATH: logPath },
    context: { logPath },
  };
}

// The harness writes its own start-up lines to the log, the last of them (the launch event's)
// from a background task that a loaded machine may run late: each test puts the fixture back
// first, once that line is in.
let startupLogged = false;
async function resetLog(logPath) {
  for (let waited = 0; !startupLogged && waited < 30_000; waited += 50) {
    startupLogged = readFileSync(logPath, "utf8").includes("startup telemetry app_launch");
    if (!startupLogged) await new Promise((resolve) => setTimeout(resolve, 50));
  }
  writeFileSync(logPath, logText);
}

async function grantClipboard(browser, url) {
  await browser.grantPermissions(["clipboard-read", "clipboard-write"], { origin: url });
}
const clipboard = (page) => page.evaluate(() => navigator.clipboard.readText());

async function openScreen(page, url, id, screen) {
  await openDashboard(page, url);
  await navigate(page, id);
  await page.locator(`[data-screen="${screen}"]`).waitFor();
}

const counters = (page) => page.getByTestId("log-counters").innerText();
const chips = (page) => page.getByTestId("level-chips").innerText();
const lineNumbers = (page) =>
  page.locator("[data-line]").evaluateAll((rows) => rows.map((r) => Number(r.dataset.line)));

// The rows the back end makes of the fixture: line n is lines[n - 1].
const levelOf = (line) => {
  const text = line.toLowerCase();
  if (/panic|error|failed/.test(text)) return "error";
  if (text.includes("warn")) return "warn";
  if (text.includes("debug")) return "debug";
  return "info";
};
const errorCount = lines.filter((line) => levelOf(line) === "error").length;

export const tests = [
  [
    "system logs: pages of 100, level chips, areas, search, text shown as text",
    async ({ page, url, outDir, logPath }) => {
      await resetLog(logPath);
      await openScreen(page, url, "system_logs", "SystemLogsScreen");
      await page.getByText("Present", { exact: true }).waitFor();
      await page.getByTestId("log-page").filter({ hasText: "Showing page 1 of 3" }).waitFor();
      assert.match(await counters(page), /Page Rows 100\s+Matched 250\s+Selected 0/);
      assert.deepEqual((await lineNumbers(page)).slice(0, 2), [250, 249]);
      await expectKeyboardReachable(page, ["Refresh", "Open Location", "Open Raw File"]);
      await shoot(page, outDir, "system-logs");

      await page.getByRole("button", { name: "Next" }).click();
      await page.getByRole("button", { name: "Next" }).click();
      await page.getByTestId("log-page").filter({ hasText: "Showing page 3 of 3" }).waitFor();
      assert.match(await counters(page), /Page Rows 50/);
      assert.match(await chips(page), new RegExp(`All 50\\s*Errors ${errorCount}`));
      assert.ok(await page.getByRole("button", { name: "Next" }).isDisabled());

      // The line without a stamp shows "-", the blank one is an info row of "general".
      const plain = page.locator('[data-line="8"] td');
      assert.equal(await plain.nth(1).innerText(), "-");
      const blank = page.locator('[data-line="7"] td');
      assert.deepEqual((await blank.allInnerTexts()).slice(1, 5), [
        "-",
        "INFO",
        "general",
        "log event",
      ]);
      // Markup in a line is text: no element is made of it.
      assert.equal(
        await page.locator('[data-line="11"] td').nth(5).innerText(),
        "Update <img src=x onerror=alert(1)>: 更新失败 café",
      );
      assert.equal(await page.locator("[data-line] img").count(), 0);

      await page.getByRole("button", { name: /^Errors / }).click();
      assert.match(await chips(page), /Warnings 0\s*Info 0/);
      await page.getByTestId("log-page").filter({ hasText: "Showing page 1 of 1" }).waitFor();
      const areas = await page.getByLabel("Area").locator("option").allInnerTexts();
      assert.deepEqual(areas, ["All Areas", "local_api", "proxy", "scan", "startup", "update"]);

      await page.getByRole("button", { name: /^All / }).click();
      await page.getByRole("button", { name: "Next" }).click();
      await page.getByPlaceholder("Search by message, area, event, or raw line").fill("  VOLUMES ");
      await page.getByTestId("log-page").filter({ hasText: "Showing page 1 of 1" }).waitFor();
      assert.match(
        await counters(page),
        new RegExp(`Matched ${lines.filter((l) => l.includes("volumes")).length}`),
      );
    },
  ],
  [
    "system logs: selection, copy, TXT and CSV byte by byte",
    async ({ page, url, browser, downloads, logPath }) => {
      await resetLog(logPath);
      await grantClipboard(browser, url);
      await openScreen(page, url, "system_logs", "SystemLogsScreen");
      await page.getByTestId("log-page").filter({ hasText: "of 3" }).waitFor();
      // Two rows of page 1, then page 2: nothing selected there, so TXT takes all of page 2.
      await page.getByLabel("Select line 250").check();
      await page.getByLabel("Select line 249").check();
      assert.match(await counters(page), /Selected 2/);
      await page.getByText("2 selected for copy/export.").waitFor();
      await page.getByRole("button", { name: "Copy Selected" }).click();
      await page.waitForFunction(async () => (await navigator.clipboard.readText()).length > 0);
      assert.equal(await clipboard(page), [lines[249], lines[248]].join("\n"));

      await page.getByRole("button", { name: "Next" }).click();
      assert.match(await counters(page), /Selected 0/);
      await page.getByRole("button", { name: "Export TXT" }).click();
      const txt = await waitForDownload(downloads, /^vdn-system-logs\.txt$/);
      const expected = [];
      for (let n = 150; n >= 51; n -= 1) expected.push(lines[n - 1]);
      assert.equal(readFileSync(txt, "utf8"), expected.join("\n"));

      // Page 3 holds the quoted event and the formula-looking one.
      await page.getByRole("button", { name: "Next" }).click();
      await page.getByLabel("Select line 9").check();
      await page.getByLabel("Select line 10").check();
      await page.getByLabel("Select line 8").check();
      await page.getByRole("button", { name: "Export CSV" }).click();
      const csv = await waitForDownload(downloads, /^vdn-system-logs\.csv$/);
      assert.equal(
        readFileSync(csv, "utf8"),
        BOM +
          "line_number,timestamp,level,area,event,message\n" +
          `10,${stamp(10)},debug,general,'=cmd|calc,"'=cmd|calc: debug note, leading equals"\n` +
          `9,${stamp(9)},error,proxy,"Proxy ""corp"" check","Proxy ""corp"" check: failed with 407 for 198.51.100.7"\n` +
          `8,,info,general,"plain line without a stamp, written by another program","plain line without a stamp, written by another program"`,
      );
    },
  ],
  [
    "audit log: pages of 50, action filter, the strict day filter in a fixed time zone",
    async ({ page, url, outDir, home }) => {
      // Kolkata is UTC+05:30: a local day starts at 18:30 UTC of the day before.
      const cdp = await page.context().newCDPSession(page);
      await cdp.send("Emulation.setTimezoneOverride", { timezoneId: "Asia/Kolkata" });
      await openDashboard(page, url);
      // Configuration changes through the command that records them, and one account connection.
      for (let i = 0; i < 52; i += 1) {
        await ipc(page, "save_setting", { key: "policy_days", value: String(7 + (i % 3)) });
      }
      const insert = (action, target, details, at) =>
        writeStore(
          home,
          "INSERT INTO audit_logs (action, target, details, created_at) VALUES (?, ?, ?, ?)",
          [action, target, details, at],
        );
      const local = (y, m, d, hh, mm) => Date.UTC(y, m - 1, d, hh, mm) / 1000 - 5.5 * 3600;
      insert("CLEANUP", "vol-before", "Deleted <b>vol</b>", local(2024, 2, 4, 23, 50));
      // A long word in the details wraps within its column, never past the table's edge.
      const arn = `arn:aws:ec2:eu-central-1:123456789012:volume/vol-first-${"0123456789abcdef".repeat(12)}`;
      insert("CLEANUP", "vol-first", `Deleted vol-first ${arn}`, local(2024, 2, 5, 0, 10));
      insert("SCAN", "AWS", "Scan of café-dev", local(2024, 2, 5, 12, 0));
      insert("CONFIG", "System", "Updated policy_days: 9", local(2024, 2, 5, 23, 59));
      insert("CONNECT", "aws", "Added account: 生产账户", local(2024, 2, 6, 0, 0));

      const requests = [];
      page.on("request", (request) => {
        if (request.url().endsWith("/ipc/get_audit_logs"))
          requests.push(JSON.parse(request.postData()));
      });
      await navigate(page, "audit_log", { filter: "cleanup" });
      await page.locator('[data-screen="LogsScreen"]').waitFor();
      await page
        .getByTestId("audit-page")
        .filter({ hasText: "Showing page 1 (50 items/page)" })
        .waitFor();
      await page.getByText("No logs found for this period.").waitFor();
      assert.deepEqual(requests[0], { dateFrom: null, dateTo: null, page: 1 });
      assert.equal(await page.getByLabel("Action filter").inputValue(), "CLEANUP");
      // The page holds 50 configuration rows: the forward button works although none shows (it
      // is enabled once that answer has arrived, which the empty filtered list does not show).
      await page.getByLabel("Next page").and(page.locator(":enabled")).waitFor();
      await page.getByText("Focused on cleanup events. No date filter is active.").waitFor();

      await page.getByLabel("Action filter").selectOption("ALL");
      await page.locator("[data-audit-id]").nth(49).waitFor();
      // The page number shows before its request leaves: wait for the request itself.
      await Promise.all([
        page.waitForRequest(
          (r) =>
            r.url().endsWith("/ipc/get_audit_logs") && JSON.parse(r.postData() ?? "{}").page === 2,
        ),
        page.getByLabel("Next page").click(),
      ]);
      await page.getByTestId("audit-page").filter({ hasText: "Showing page 2" }).waitFor();
      await page.getByLabel("Previous page").click();

      const day = page.getByLabel("Day");
      await day.fill("2024-02-30");
      await page.getByTestId("audit-page").filter({ hasText: "Showing page 1" }).waitFor();
      await day.blur();
      assert.equal(await day.inputValue(), "2024-02-30");
      assert.ok(
        requests.every((r) => r.dateFrom === null),
        "an invalid day is never sent",
      );
      await day.fill("2024-2-5");
      assert.ok(requests.every((r) => r.dateFrom === null));

      // The filter's note shows before the day's request leaves: wait for its answer and its rows.
      const [dated] = await Promise.all([
        page.waitForResponse(
          (r) =>
            r.url().endsWith("/ipc/get_audit_logs") &&
            JSON.parse(r.request().postData() ?? "{}").dateFrom !== null,
        ),
        day.fill("2024-02-05"),
      ]);
      assert.deepEqual(JSON.parse(dated.request().postData()), {
        dateFrom: local(2024, 2, 5, 0, 0),
        dateTo: local(2024, 2, 5, 23, 59) + 59,
        page: 1,
      });
      await page.getByText("A date filter is active.").waitFor();
      await page.waitForFunction(() => document.querySelectorAll("[data-audit-id]").length === 3);
      const targets = await page.locator("[data-audit-id] td:nth-child(3)").allInnerTexts();
      assert.deepEqual(targets, ["System", "AWS", "vol-first"]);
      assert.equal(
        await page.locator("[data-audit-id] td:first-child").first().innerText(),
        "2024-02-05 23:59:00",
      );
      await page
        .getByText("Last Event")
        .locator("..")
        .getByText("23:59:00", { exact: true })
        .waitFor();
      await page.getByLabel("Action filter").selectOption("CLEANUP");
      assert.deepEqual(await page.locator("[data-audit-id] td:nth-child(3)").allInnerTexts(), [
        "vol-first",
      ]);
      await page.getByText("Deleted vol-first").waitFor();
      await shoot(page, outDir, "audit-log");
      assert.equal(
        await page.getByTestId("day-picker").getAttribute("max"),
        await page.evaluate(() => {
          const d = new Date();
          return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
        }),
      );
      // Clearing the day asks for the undated list again.
      await Promise.all([
        page.waitForRequest(
          (r) =>
            r.url().endsWith("/ipc/get_audit_logs") &&
            (JSON.parse(r.postData() ?? "{}").dateFrom ?? null) === null,
        ),
        page.getByRole("button", { name: "Clear" }).click(),
      ]);
      assert.equal(await day.inputValue(), "");
    },
  ],
  [
    "support center: figures, signals, snapshot without secrets, copy and exports",
    async ({ page, url, browser, downloads, home, outDir, logPath }) => {
      await resetLog(logPath);
      await grantClipboard(browser, url);
      await openDashboard(page, url);
      const proxyPassword = "pr0xy-Secret-9911";
      await ipc(page, "save_proxy_profile", {
        id: null,
        name: "corp",
        protocol: "http",
        host: "198.51.100.10",
        port: 3128,
        authUsername: "ops",
        authPassword: proxyPassword,
      });
      // An empty port is refused by the settings command; the store may still hold one.
      writeStore(home, "INSERT OR REPLACE INTO settings (key, value) VALUES ('api_port', '')");
      await ipc(page, "save_setting", { key: "proxy_mode", value: "direct" });
      const token = await ipc(page, "get_setting", { key: "api_access_token" });
      await page.evaluate(() =>
        localStorage.setItem(
          "vdn_feedback_history",
          JSON.stringify([
            { id: 2, type: "bug", message: "b", date: 2, status: "in_progress" },
            { id: 1, type: "feature", message: "a", date: 1, status: "received" },
          ]),
        ),
      );
      await resetLog(logPath);
      await navigate(page, "support_center");
      await page.locator('[data-screen="SupportHubScreen"]').waitFor();
      const signals = page.getByTestId("support-signals").locator("[data-line]");
      await signals.nth(4).waitFor();
      const expected = [];
      for (let n = 250; n >= 1 && expected.length < 5; n -= 1) {
        if (["error", "warn"].includes(levelOf(lines[n - 1]))) expected.push(n);
      }
      assert.deepEqual(
        await signals.evaluateAll((rows) => rows.map((r) => Number(r.dataset.line))),
        expected,
      );
      await page.getByText("Feedback lane: in progress.", { exact: false }).waitFor();
      await page.getByText("Latest local status: in_progress").waitFor();
      await page
        .getByText(`${levelOf(lines[expected[0] - 1]).toUpperCase()} · scan · Updated`, {
          exact: false,
        })
        .waitFor();
      await expectKeyboardReachable(page, ["Refresh", "Copy Snapshot", "Export Snapshot"]);
      await shoot(page, outDir, "support-center");

      await page.getByRole("button", { name: "Copy Snapshot" }).click();
      await page
        .getByTestId("support-status")
        .filter({ hasText: "Support snapshot copied." })
        .waitFor();
      const text = await clipboard(page);
      const head = text.split("\n");
      assert.equal(head[0], "Veydrin Support Snapshot");
      assert.equal(head[2], "");
      assert.match(text, /\nApp Version: 3\.1\.1\n/);
      assert.match(text, /\nFeedback Records: 2\nLatest Feedback Status: in_progress\n/);
      assert.match(
        text,
        new RegExp(
          `\\nSystem Log Exists: yes\\nSystem Log Path: ${logPath.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&")}\\n`,
        ),
      );
      assert.match(text, /\nAPI Port: -\n/);
      assert.match(text, /\nProxy Mode: direct\n/);
      // The snapshot's own records are the log's last lines, any level, newest first.
      assert.ok(text.includes(`\nRecent Runtime Signals:\n- ${stamp(250)} | `), text);
      for (const secret of [proxyPassword, token]) {
        assert.ok(secret && !text.includes(secret), "no secret in the snapshot");
      }

      await page.getByRole("button", { name: "Export Snapshot" }).click();
      const saved = await waitForDownload(downloads, /^vdn-support-snapshot\.txt$/);
      const file = readFileSync(saved, "utf8");
      assert.equal(file.split("\n").slice(3).join("\n"), text.split("\n").slice(3).join("\n"));
      await page.getByRole("button", { name: "Export CSV" }).click();
      const csv = await waitForDownload(downloads, /^vdn-support-errors\.csv$/);
      assert.ok(
        readFileSync(csv, "utf8").startsWith(
          `${BOM}line_number,timestamp,level,area,event,message\n${expected[0]},`,
        ),
      );
      await page.getByRole("button", { name: "Export TXT" }).click();
      const txt = await waitForDownload(downloads, /^vdn-support-errors\.txt$/);
      assert.equal(readFileSync(txt, "utf8"), expected.map((n) => lines[n - 1]).join("\n"));
      // Each saved file was shown in its folder.
      await waitFor(
        () => readLines(join(home, "revealed.txt")).filter((l) => l === downloads).length === 3,
      );

      await page
        .getByRole("button", { name: /System Logs/ })
        .first()
        .click();
      await page.locator('[data-screen="SystemLogsScreen"]').waitFor();
    },
  ],
  [
    "support center: a log without warnings and an unavailable audit log",
    async ({ page, url, logPath }) => {
      writeFileSync(
        logPath,
        "[2026-12-17 10:00:00.000] quiet start\n[2026-12-17 10:00:01.000] ready\n",
      );
      await page.route("**/ipc/get_audit_logs", (route) =>
        route.fulfill({
          status: 400,
          contentType: "application/json",
          body: '"database is locked"',
        }),
      );
      await openDashboard(page, url);
      await navigate(page, "support_center");
      await page.getByText("Audit Log is currently unavailable.").waitFor();
      await page
        .getByText("No recent warning or error lines found in the active system log.")
        .waitFor();
      assert.ok(await page.getByRole("button", { name: "Export TXT" }).isDisabled());
      assert.ok(await page.getByRole("button", { name: "Export CSV" }).isDisabled());
      await page
        .getByText("No recent warning or error lines · Updated", { exact: false })
        .waitFor();
      await resetLog(logPath);
    },
  ],
  [
    "feedback: submissions, groups, filters, and an unreadable stored list kept aside",
    async ({ page, url, outDir }) => {
      await openDashboard(page, url);
      await page.evaluate(() => localStorage.setItem("vdn_feedback_history", "{not a list"));
      await navigate(page, "feedback");
      await page.locator('[data-screen="FeedbackManager"]').waitFor();
      await page.getByTestId("feedback-unreadable").waitFor();
      assert.ok(await page.getByRole("button", { name: "Submit Feedback" }).isDisabled());
      await page
        .getByPlaceholder("Describe your issue or idea...")
        .fill("First: the <b>export</b> button\nwraps");
      await page.getByRole("button", { name: "Submit Feedback" }).click();
      await page
        .getByTestId("feedback-message")
        .filter({ hasText: "Feedback saved locally." })
        .waitFor();
      assert.equal(
        await page.evaluate(() => localStorage.getItem("vdn_feedback_history_unreadable")),
        "{not a list",
      );
      await page.getByLabel("Type", { exact: true }).selectOption("feature");
      await page.getByPlaceholder("Describe your issue or idea...").fill("   ");
      await page.getByRole("button", { name: "Submit Feedback" }).click();
      await page.locator("[data-feedback-id]").nth(1).waitFor();
      const stored = await page.evaluate(() =>
        JSON.parse(localStorage.getItem("vdn_feedback_history")),
      );
      assert.deepEqual(
        stored.map((r) => [r.type, r.message, r.status]),
        [
          ["feature", "   ", "received"],
          ["bug", "First: the <b>export</b> button\nwraps", "received"],
        ],
      );
      assert.ok(stored[0].id >= stored[1].id && stored[0].id === stored[0].date);
      await page.getByText("Queued").locator("..").getByText("2", { exact: true }).waitFor();
      await page.getByText("First: the <b>export</b> button", { exact: false }).waitFor();

      // Records of other states, as another tool might leave them.
      await page.evaluate(() => {
        const list = JSON.parse(localStorage.getItem("vdn_feedback_history"));
        list.push(
          { id: 5, type: "feature", message: "done one", date: 5, status: "DONE" },
          { id: 6, type: "bug", message: "shipped", date: 6, status: "released" },
          { id: 7, type: "other", message: "stuck", date: 7, status: "blocked" },
        );
        localStorage.setItem("vdn_feedback_history", JSON.stringify(list));
      });
      await navigate(page, "overview");
      await navigate(page, "feedback");
      await page.locator('[data-feedback-id="5"]').getByText("#10245").waitFor();
      assert.equal(
        await page.locator('[data-feedback-id="5"]').getByText("Implemented").count(),
        0,
      );
      await page.locator('[data-feedback-id="6"]').getByText("Implemented").waitFor();
      await page.locator('[data-feedback-id="7"]').getByText("blocked").waitFor();
      await shoot(page, outDir, "feedback");

      await page.getByLabel("Type filter").selectOption("feature");
      await page.getByLabel("Status filter").selectOption("queued");
      await page
        .getByTestId("feedback-visible")
        .filter({ hasText: "1 visible records after local filters" })
        .waitFor();
      await page.getByLabel("Status filter").selectOption("released");
      assert.deepEqual(
        await page
          .locator("[data-feedback-id]")
          .evaluateAll((rows) => rows.map((r) => r.dataset.feedbackId)),
        ["5"],
      );
      await page.getByLabel("Type filter").selectOption("all");
      await page.getByLabel("Status filter").selectOption("active");
      await page.getByText("No feedback records match the current filters.").waitFor();
    },
  ],
];
