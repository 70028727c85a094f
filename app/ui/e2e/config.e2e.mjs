// The configuration screens against the real back end: accounts (an AWS profile against
// moto_server, a DigitalOcean account against a fake API), import files, notification channels
// against a fake webhook, proxies through fake HTTP and SOCKS5 proxies, the local API settings,
// preferences, AI settings, the hub, and a sweep for secrets in clear.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { startFakeHttp, startHttpProxy, startSocks5Proxy } from "./config-fakes.mjs";
import {
  expectKeyboardReachable,
  ipc,
  navigate,
  repo,
  shoot,
  startMoto,
  waitForShell,
} from "./helpers.mjs";

const fakeTools = join(repo, "tests/support/fake_tools");

const DO_TOKEN = "dop_v1_goodtoken0123456789abcdef";

export async function prepare({ home }) {
  // A GPU host for the AI device scan: the shared fake nvidia-smi with its two-GPU listing.
  const bin = join(home, "bin");
  mkdirSync(bin);
  symlinkSync(join(fakeTools, "fake_tool"), join(bin, "nvidia-smi"));
  const api = await startFakeHttp({
    "GET /v2/account": (request) =>
      request.headers.authorization === `Bearer ${DO_TOKEN}`
        ? { status: 200, body: '{"account":{"status":"active"}}' }
        : { status: 401, body: '{"id":"unauthorized","message":"Unable to authenticate you"}' },
    "POST /hook-ok": () => ({ status: 200, body: '{"ok":true}' }),
    "POST /hook-401": () => ({ status: 401, body: '{"error":"unauthorized"}' }),
    "* /probe": () => ({ status: 200, body: "{}" }),
  });
  const httpProxy = await startHttpProxy();
  const socks = await startSocks5Proxy({ user: "socks user", password: "s0cks-p@ss" });
  // The fixture's resources are not used here, but its requests have moto load its EC2 service
  // before the tests: on two busy cores that first load took longer than a test waits for the
  // connection test's answer.
  const { moto, motoUrl } = await startMoto();
  const args = [
    "--endpoint",
    `digitalocean/api=${api.url}`,
    "--proxy-probe-target",
    `${api.url}/probe`,
  ];
  if (motoUrl) args.push("--aws-endpoint", motoUrl);
  return {
    args,
    env: { PATH: `${bin}:${process.env.PATH}`, FAKE_TOOL_FIXTURES: join(fakeTools, "fixtures") },
    context: { api, httpProxy, socks, motoUrl },
    close: async () => {
      moto?.kill();
      api.close();
      httpProxy.close();
      socks.close();
    },
  };
}

// --- helpers ------------------------------------------------------------------------------------

// Opens a screen; the settings screen once its first load has filled the sections.
async function open(page, url, id, screen = "Settings") {
  await page.goto(url);
  await waitForShell(page);
  await navigate(page, id);
  const ready = screen === "Settings" ? '[aria-busy="false"]' : "";
  await page.locator(`[data-screen="${screen}"]${ready}`).waitFor();
}

const banner = (page, text) =>
  page.getByTestId("settings-banner").filter({ hasText: text }).waitFor({ timeout: 30_000 });

async function closeBanner(page) {
  // The message may hide itself meanwhile; either way it is gone before the next one is awaited,
  // so a later message of the same text is not mistaken for this one.
  await page
    .getByRole("button", { name: "Close message" })
    .click({ timeout: 2000 })
    .catch(() => {});
  await page.getByTestId("settings-banner").waitFor({ state: "detached" });
}

const editor = (page) =>
  page.getByRole("dialog").filter({ has: page.getByTestId("account-editor") });
const field = (page, placeholder) => editor(page).getByPlaceholder(placeholder, { exact: true });

async function chooseProvider(page, label) {
  await editor(page).locator("button[aria-haspopup=listbox]").click();
  await page.getByPlaceholder("Search provider...").fill(label);
  await page.getByRole("option", { name: label, exact: true }).click();
}

const awsFiles = (home) => ({
  config: join(home, ".aws/config"),
  credentials: join(home, ".aws/credentials"),
});

// What the AWS command-line tool reads from the files; null when awscli is not installed.
function awsCliGet(home, queries) {
  const script = join(repo, "tests/app/accounts/aws_configure_get.py");
  const input = JSON.stringify(queries.map((args) => ({ ...awsFiles(home), args })));
  try {
    return JSON.parse(execFileSync("python3", [script], { input, encoding: "utf8" }));
  } catch (error) {
    if (/No module named 'awscli'/.test(String(error.stderr))) return null;
    throw error;
  }
}

const storeFiles = (home) =>
  execFileSync("find", [home, "-name", "vdn_pro.db*"], { encoding: "utf8" })
    .trim()
    .split("\n")
    .filter(Boolean);

// --- tests --------------------------------------------------------------------------------------

export const tests = [
  [
    "hub: six cards, each opening its own screen",
    async ({ page, url, outDir }) => {
      await open(page, url, "configuration", "SettingsHubScreen");
      assert.equal(await page.locator("[data-hub]").count(), 6);
      await page
        .getByText("Control Surfaces")
        .locator("..")
        .getByText("6", { exact: true })
        .waitFor();
      await shoot(page, outDir, "hub");
      await expectKeyboardReachable(page, ["accounts", "local_api"]);
      const usage = page.waitForRequest((r) => r.url().endsWith("/ipc/track_event"));
      await page.locator('[data-hub="local_api"]').click();
      await page.locator('[data-screen="Settings"][data-section="network"]').waitFor();
      await page.getByRole("heading", { name: "Local API", exact: true }).waitFor();
      assert.match((await usage).postData(), /local_api/);
    },
  ],
  [
    "settings open with their defaults when nothing is stored",
    async ({ page, url, outDir }) => {
      await open(page, url, "accounts");
      await page.getByText("No accounts connected yet").waitFor();
      assert.equal(await page.getByTestId("connected-count").textContent(), "0");
      await shoot(page, outDir, "accounts-empty");
      // Each entry starts the screen afresh: read its fields once its load has reached them.
      await navigate(page, "local_api");
      await page.locator('[data-section="network"][aria-busy="false"]').waitFor();
      assert.equal(await page.locator("#api-host").inputValue(), "0.0.0.0");
      assert.equal(await page.locator("#api-port").inputValue(), "9123");
      assert.equal(
        await page
          .getByRole("switch", { name: "Local API HTTPS (Self-Signed)" })
          .getAttribute("aria-checked"),
        "true",
      );
      await navigate(page, "network_proxy");
      await page.locator('[data-section="proxies"][aria-busy="false"]').waitFor();
      assert.equal(await page.locator("#proxy-mode").inputValue(), "none");
    },
  ],
  [
    "an AWS profile: add, test, edit, rename, route, rules, remove",
    async ({ page, url, outDir, home, motoUrl }) => {
      const channel = {
        id: "chan-ops",
        name: "Ops Hook",
        method: "webhook",
        config: JSON.stringify({ url: "https://hooks.example.test/ops" }),
        is_active: true,
        proxy_profile_id: null,
        trigger_mode: "scan_complete",
        min_savings: null,
        min_findings: null,
      };
      await page.goto(url);
      await ipc(page, "save_notification_channel", { channel });
      await open(page, url, "accounts");
      await page.getByRole("button", { name: "Add Account" }).click();
      await field(page, "Profile Name (e.g. prod)").fill("team[a]");
      await field(page, "Access Key ID").fill("AKIAEXAMPLEKEY000001");
      await field(page, "Secret Access Key").fill("aws-secret-0123456789abcdefghij");
      await editor(page).getByRole("button", { name: "Save" }).click();
      await banner(page, "cannot contain line breaks or brackets");
      await closeBanner(page);
      assert.ok(!existsSync(awsFiles(home).credentials));

      await field(page, "Profile Name (e.g. prod)").fill("team-a");
      await shoot(page, outDir, "account-editor");
      if (motoUrl) {
        await editor(page).getByRole("button", { name: "Test Connection" }).click();
        await banner(page, "AWS Connection Successful! (Listed Regions)");
        await closeBanner(page);
      }
      await editor(page).getByRole("button", { name: "Save" }).click();
      await banner(page, "Account saved successfully.");
      await page
        .locator('[data-account="aws:team-a"]')
        .getByText("AWS • us-east-1 • KEY")
        .waitFor();
      const listed = await ipc(page, "list_aws_profiles");
      assert.ok(!JSON.stringify(listed).includes("aws-secret-0123456789abcdefghij"));
      const read = awsCliGet(home, [["aws_secret_access_key", "--profile", "team-a"]]);
      if (read) assert.deepEqual(read, ["aws-secret-0123456789abcdefghij"]);

      if (motoUrl) {
        await closeBanner(page);
        await page.getByRole("button", { name: "Test connection for team-a" }).click();
        await banner(page, "team-a: AWS Connection Successful! (Profile: team-a / Listed Regions)");
      }

      // Rename, with a proxy choice, one channel and a rule switched off at once.
      await page.getByRole("button", { name: "Edit team-a" }).click();
      assert.notEqual(
        await field(page, "Secret Access Key").inputValue(),
        "aws-secret-0123456789abcdefghij",
      );
      await field(page, "Profile Name (e.g. prod)").fill("team-b");
      await editor(page).locator("#account-proxy").selectOption("__global__");
      await editor(page).getByLabel("Ops Hook").check();
      await editor(page).getByRole("tab", { name: "Scanning Rules" }).click();
      const firstRule = editor(page).locator("[data-rule]").first();
      await firstRule.waitFor();
      const ruleId = await firstRule.getAttribute("data-rule");
      const stored = page.waitForRequest((r) =>
        r.url().endsWith("/ipc/update_account_rule_config"),
      );
      await firstRule.getByRole("switch").click();
      assert.deepEqual(
        (({ accountId, ruleId, enabled }) => ({ accountId, ruleId, enabled }))(
          JSON.parse((await stored).postData()),
        ),
        { accountId: "aws_local:team-a", ruleId, enabled: false },
      );
      await editor(page).getByRole("tab", { name: "Credentials" }).click();
      await closeBanner(page);
      await editor(page).getByRole("button", { name: "Save" }).click();
      await banner(page, "Account saved successfully.");
      await page
        .locator('[data-account="aws:team-b"]')
        .getByTestId("notify-label")
        .filter({ hasText: "Ops Hook (webhook)" })
        .waitFor();
      assert.equal(await page.locator('[data-account="aws:team-a"]').count(), 0);
      const after = awsCliGet(home, [
        ["aws_secret_access_key", "--profile", "team-b"],
        ["aws_access_key_id", "--profile", "team-a"],
      ]);
      if (after) assert.deepEqual(after, ["aws-secret-0123456789abcdefghij", null]);
      else
        assert.match(
          readFileSync(awsFiles(home).credentials, "utf8"),
          /\[team-b\][^[]*aws-secret-0123456789abcdefghij/,
        );
      assert.deepEqual(
        JSON.parse(await ipc(page, "get_setting", { key: "account_proxy_assignments" })),
        {
          "aws_local:team-b": "__global__",
        },
      );
      assert.deepEqual(
        JSON.parse(await ipc(page, "get_setting", { key: "account_notification_assignments" })),
        {
          "aws_local:team-b": ["chan-ops"],
        },
      );
      const rules = await ipc(page, "get_account_rules_config", { accountId: "aws_local:team-b" });
      assert.equal(rules.find((r) => r.id === ruleId).enabled, false);
      await shoot(page, outDir, "accounts");
      await expectKeyboardReachable(page, [
        "Import Accounts",
        "Add Account",
        "Test connection for team-b",
      ]);

      await page.getByRole("button", { name: "Remove team-b" }).click();
      const dialog = page.getByRole("dialog").filter({ hasText: "Remove AWS Profile" });
      await dialog.getByText("Remove profile team-b from local AWS configuration?").waitFor();
      await dialog.getByRole("button", { name: "Remove", exact: true }).click();
      await banner(page, "AWS profile removed: team-b");
      assert.equal(await ipc(page, "get_setting", { key: "account_proxy_assignments" }), "{}");
      assert.equal(
        await ipc(page, "get_setting", { key: "account_notification_assignments" }),
        "{}",
      );
      assert.doesNotMatch(readFileSync(awsFiles(home).credentials, "utf8"), /team-/);
    },
  ],
  [
    "a DigitalOcean account against the fake API: test, masked edit, default proxy, remove",
    async ({ page, url, api }) => {
      await open(page, url, "accounts");
      await page.getByRole("button", { name: "Add Account" }).click();
      await chooseProvider(page, "DigitalOcean");
      await field(page, "Account Name").fill("do-main");
      await field(page, "Personal Access Token").fill("wrong-token");
      await editor(page).getByRole("button", { name: "Test Connection" }).click();
      await banner(page, "Connection Failed: DigitalOcean Auth Failed");
      await closeBanner(page);
      await field(page, "Personal Access Token").fill(DO_TOKEN);
      await editor(page).getByRole("button", { name: "Test Connection" }).click();
      await banner(page, "DigitalOcean Connection Successful!");
      await editor(page).getByRole("button", { name: "Save" }).click();
      await banner(page, "Account saved successfully.");
      const [account] = await ipc(page, "list_cloud_profiles");
      assert.equal(account.name, "do-main");
      assert.ok(!account.credentials.includes(DO_TOKEN), "the listing masks the token");

      // The edit shows the masked token; a test and a save keep the stored one.
      await page.getByRole("button", { name: "Edit do-main" }).click();
      assert.equal(await field(page, "Personal Access Token").getAttribute("type"), "password");
      assert.equal(await field(page, "Personal Access Token").inputValue(), account.credentials);
      api.requests.length = 0;
      await closeBanner(page);
      await editor(page).getByRole("button", { name: "Test Connection" }).click();
      await banner(page, "DigitalOcean Connection Successful!");
      assert.equal(api.requests.at(-1).headers.authorization, `Bearer ${DO_TOKEN}`);
      await editor(page).locator("#account-proxy").selectOption("__global__");
      const update = page.waitForRequest((r) => r.url().endsWith("/ipc/update_cloud_profile"));
      await editor(page).getByRole("button", { name: "Save" }).click();
      assert.equal(JSON.parse((await update).postData()).proxyProfileId, null);
      await banner(page, "Account saved successfully.");
      await closeBanner(page);
      api.requests.length = 0;
      await page.getByRole("button", { name: "Test connection for do-main" }).click();
      await banner(page, "do-main: DigitalOcean Connection Successful!");
      assert.equal(api.requests.at(-1).headers.authorization, `Bearer ${DO_TOKEN}`);

      await page.getByRole("button", { name: "Remove do-main" }).click();
      const dialog = page.getByRole("dialog").filter({ hasText: "Remove Account" });
      await dialog.getByRole("button", { name: "Remove", exact: true }).click();
      await banner(page, "Account removed.");
      assert.deepEqual(await ipc(page, "list_cloud_profiles"), []);
    },
  ],
  [
    "import files: quoted cells, renames, bad names, a header-only file",
    async ({ page, url, home, outDir }) => {
      await page.goto(url);
      for (const name of ["do-dup", "do-dup-2"])
        await ipc(page, "save_cloud_profile", {
          provider: "digitalocean",
          name,
          credentials: "tok",
          proxyProfileId: "__direct__",
        });
      const csv = join(home, "accounts.csv");
      writeFileSync(
        csv,
        [
          "provider,name,token,key,secret,region",
          'digitalocean,"acme, ""prod""",tok-1,,,',
          "DigitalOcean,do-dup,tok-2,,,",
          "aws,[profile x],,AKIAEXAMPLE,secret-x,us-east-1",
          "aws,csv-aws,,AKIAEXAMPLE2,secret-y,",
          "vultr,no-creds,,,,",
          "",
        ].join("\r\n"),
      );
      await open(page, url, "accounts");
      await page.getByRole("button", { name: "Import Accounts" }).click();
      const dialog = page.getByTestId("import-dialog");
      await banner(page, "importable account");
      await dialog.getByTestId("import-file").setInputFiles(csv);
      await banner(page, "Loaded 3 valid, 2 invalid from accounts.csv.");
      await dialog.locator("[data-candidate='acme, \"prod\"']").waitFor();
      await dialog
        .getByTestId("import-invalid")
        .getByText("[profile x]", { exact: false })
        .waitFor();
      await dialog
        .getByTestId("import-invalid")
        .getByText("file:accounts.csv #5 (no-creds): missing required credentials")
        .waitFor();
      await shoot(page, outDir, "import");
      await page.getByRole("button", { name: "Import Selected" }).click();
      await banner(page, "Imported 3, failed 2:");
      await dialog
        .getByTestId("import-renames")
        .getByText("[DigitalOcean] do-dup -> do-dup-3")
        .waitFor();
      await dialog
        .getByTestId("import-summary")
        .getByText("Imported 3 account(s). Failed 2 item(s). Renamed 1 account(s).")
        .waitFor();
      const names = (await ipc(page, "list_cloud_profiles")).map((a) => a.name).sort();
      assert.deepEqual(names, ['acme, "prod"', "do-dup", "do-dup-2", "do-dup-3"]);
      assert.ok((await ipc(page, "list_aws_profiles")).some((p) => p.name === "csv-aws"));

      const json = join(home, "lines.json");
      writeFileSync(
        json,
        JSON.stringify([{ provider: "aws", name: "two\nlines", key: "k", secret: "s" }, "text"]),
      );
      await dialog.getByTestId("import-file").setInputFiles(json);
      await banner(page, "No valid accounts found in lines.json.");
      await dialog
        .getByTestId("import-invalid")
        .getByText("cannot contain line breaks or brackets", { exact: false })
        .waitFor();
      await dialog
        .getByTestId("import-invalid")
        .getByText("file:lines.json #2: invalid row format")
        .waitFor();

      const header = join(home, "header.csv");
      writeFileSync(header, "provider,name\n");
      await dialog.getByTestId("import-file").setInputFiles(header);
      await banner(page, "No rows found in header.csv.");
      await dialog
        .getByTestId("import-invalid")
        .getByText("No usable rows found in file:header.csv")
        .waitFor();

      await dialog.getByRole("button", { name: "CSV Template" }).click();
      await banner(page, "CSV template");
      await page.getByRole("button", { name: "Cancel" }).click();
      for (const account of await ipc(page, "list_cloud_profiles"))
        await ipc(page, "delete_cloud_profile", { id: account.id });
      await ipc(page, "delete_aws_profile", { name: "csv-aws" });
    },
  ],
  [
    "a webhook channel tested against answers 200 and 401, paused, deleted",
    async ({ page, url, api, outDir }) => {
      await open(page, url, "notifications");
      await page.locator('[data-section="notifications"]').waitFor();
      await page.getByRole("button", { name: "Add Channel" }).click();
      const form = page.getByTestId("channel-editor");
      await form.locator("#notif-name").fill("Fake Hook");
      await form.locator("#notif-method").selectOption("webhook");
      await form.locator("#notif-url").fill(`${api.url}/hook-ok`);
      await form.getByRole("button", { name: "Send Test Notification" }).click();
      await banner(page, "Test notification sent!");
      await form
        .getByTestId("notif-feedback")
        .getByText("Notification test sent (Fake Hook)")
        .waitFor();
      await shoot(page, outDir, "channel-editor");
      await form.getByRole("button", { name: "Save Channel" }).click();
      await banner(page, "Notification channel saved!");
      const [saved] = await ipc(page, "list_notification_channels");
      assert.ok(!saved.config.includes("/hook-ok"), "the listing masks the webhook path");

      await page.getByRole("button", { name: "Edit Fake Hook" }).click();
      await form.locator("#notif-url").fill(`${api.url}/hook-401`);
      await form.getByRole("button", { name: "Send Test Notification" }).click();
      await banner(page, "Notification test failed. See details in Notifications.");
      await form
        .getByTestId("notif-feedback")
        .getByText("Notification test failed (Fake Hook)")
        .waitFor();
      assert.match(await form.getByTestId("notif-feedback-details").textContent(), /401/);
      await form.getByRole("button", { name: "Cancel" }).click();
      await closeBanner(page);

      // The listed channel, masked, is tested with its stored address.
      api.requests.length = 0;
      await page
        .locator('[data-channel="Fake Hook"]')
        .getByRole("button", { name: "Send Test" })
        .click();
      await banner(page, "Test notification sent!");
      assert.ok(api.requests.some((r) => r.path === "/hook-ok"));
      await page.locator('[data-channel="Fake Hook"]').getByRole("switch").click();
      await banner(page, "Channel paused: Fake Hook");
      await shoot(page, outDir, "notifications");
      await expectKeyboardReachable(page, ["Add Channel", "Send Test"]);
      await page.getByRole("button", { name: "Delete Fake Hook" }).click();
      await page.getByRole("dialog").getByRole("button", { name: "Delete", exact: true }).click();
      await banner(page, "Channel deleted");
      assert.ok(
        !(await ipc(page, "list_notification_channels")).some((c) => c.name === "Fake Hook"),
      );
    },
  ],
  [
    "proxies: the default policy through an HTTP proxy, a SOCKS5 profile with its stored password",
    async ({ page, url, httpProxy, socks, outDir }) => {
      await open(page, url, "network_proxy");
      await page.locator('[data-section="proxies"]').waitFor();
      await page.locator("#proxy-mode").selectOption("custom");
      await page.locator("#proxy-protocol").selectOption("http");
      await page.locator("#proxy-host").fill("127.0.0.1");
      await page.locator("#proxy-port").fill(String(httpProxy.port));
      await page.getByRole("button", { name: "Test Proxy" }).first().click();
      await banner(page, "Proxy test passed. mode=custom");
      assert.ok(httpProxy.seen.length > 0, "the test went through the proxy");
      await closeBanner(page);
      await page.getByRole("button", { name: "Save Default Policy" }).click();
      await banner(page, "Default proxy policy saved.");
      assert.equal(await ipc(page, "get_setting", { key: "proxy_mode" }), "custom");
      assert.equal(
        await ipc(page, "get_setting", { key: "proxy_url" }),
        `http://127.0.0.1:${httpProxy.port}`,
      );
      await shoot(page, outDir, "proxies");

      await page.getByRole("button", { name: "Add Proxy" }).click();
      const form = page.getByTestId("proxy-editor");
      await form.getByPlaceholder("Proxy Name (e.g. Office SOCKS)").fill("Lab SOCKS");
      await form.getByLabel("Host").fill("127.0.0.1");
      await form.getByLabel("Port").fill(String(socks.port));
      await form.getByLabel("Username (Optional)").fill("socks user");
      await form.getByLabel("Password (Optional)").fill("s0cks-p@ss");
      await page.getByRole("button", { name: "Save Proxy" }).click();
      await banner(page, "Proxy profile saved.");
      const row = page.locator('[data-proxy="Lab SOCKS"]');
      await row.getByText("Authentication enabled (socks user)").waitFor();
      const [profile] = await ipc(page, "list_proxy_profiles");
      assert.ok(!JSON.stringify(profile).includes("s0cks-p@ss"));
      await ipc(page, "save_setting", {
        key: "account_proxy_assignments",
        value: JSON.stringify({ "aws_local:x": profile.id, "aws_local:y": "__direct__" }),
      });
      // The screen reads the map written behind its back when it opens again.
      await open(page, url, "network_proxy");
      await row.getByRole("button", { name: "Test Proxy" }).click();
      await banner(page, "Lab SOCKS: Proxy test passed.");
      assert.ok(
        socks.seen.some((s) => s.kind === "auth" && s.ok),
        "the stored password reached the proxy",
      );

      // A changed host asks for the password again.
      await page.getByRole("button", { name: "Edit Lab SOCKS" }).click();
      await form.getByLabel("Host").fill("localhost");
      await page.getByRole("button", { name: "Save Proxy" }).click();
      await banner(page, "enter the proxy password again");
      await page.getByRole("button", { name: "Cancel" }).click();
      await closeBanner(page);

      await page.getByRole("button", { name: "Delete Lab SOCKS" }).click();
      await page.getByRole("dialog").getByRole("button", { name: "Delete", exact: true }).click();
      await banner(page, "Proxy profile deleted.");
      assert.deepEqual(
        JSON.parse(await ipc(page, "get_setting", { key: "account_proxy_assignments" })),
        {
          "aws_local:y": "__direct__",
        },
      );
      await page.locator("#proxy-mode").selectOption("none");
      await page.getByRole("button", { name: "Save Default Policy" }).click();
      await banner(page, "Default proxy policy saved.");
    },
  ],
  [
    "local API: token checks, LAN off stores the loopback host",
    async ({ page, url, outDir }) => {
      await open(page, url, "local_api");
      await page.locator('[data-section="network"]').waitFor();
      await page.locator('input[name="api-token"]').fill("x".repeat(23));
      await page.getByRole("button", { name: "Apply Settings" }).click();
      await banner(page, "Failed: API Access Token must be at least 24 characters.");
      await page.getByRole("button", { name: "Rotate Token" }).click();
      await banner(page, "New API token generated. Save settings and update your scripts.");
      const token = await page.locator('input[name="api-token"]').inputValue();
      assert.match(token, /^vdn_[0-9a-f]{32}$/);
      await page.locator("#api-host").fill("LOCALHOST");
      assert.equal(
        await page
          .getByRole("switch", { name: "Allow LAN API Access" })
          .getAttribute("aria-checked"),
        "false",
      );
      await page.locator("#api-port").fill("70000");
      assert.equal(await page.locator("#api-port").inputValue(), "65535");
      await page.locator("#api-port").fill("8443");
      await page.getByRole("switch", { name: "Local API HTTPS (Self-Signed)" }).click();
      await shoot(page, outDir, "local-api");
      await expectKeyboardReachable(page, [
        "Allow LAN API Access",
        "Rotate Token",
        "Apply Settings",
      ]);
      await page.getByRole("button", { name: "Apply Settings" }).click();
      await banner(page, "Local API settings saved!");
      for (const [key, value] of [
        ["api_bind_host", "127.0.0.1"],
        ["api_port", "8443"],
        ["api_tls_enabled", "0"],
        ["api_access_token", token],
      ])
        assert.equal(await ipc(page, "get_setting", { key }), value, key);
    },
  ],
  [
    "preferences: theme and font size at once, currency on save",
    async ({ page, url, outDir }) => {
      await open(page, url, "preferences");
      await page.locator('[data-section="appearance"]').waitFor();
      await page.getByRole("button", { name: "Light" }).click();
      assert.equal(
        await page.evaluate(() => document.documentElement.classList.contains("dark")),
        false,
      );
      await page.getByRole("button", { name: "Large (20px)" }).click();
      assert.equal(await page.evaluate(() => document.documentElement.style.fontSize), "20px");
      assert.deepEqual(await page.evaluate(() => [localStorage.theme, localStorage.fontSize]), [
        "light",
        "large",
      ]);
      await page.locator("#pref-currency").selectOption("EUR");
      await page.locator("#pref-rate").fill("0.95");
      await shoot(page, outDir, "preferences");
      await page.getByRole("button", { name: "Save Preferences" }).click();
      await banner(page, "Display preferences saved!");
      assert.equal(await ipc(page, "get_setting", { key: "currency" }), "EUR");
      assert.equal(await ipc(page, "get_setting", { key: "currency_rate" }), "0.95");
      await page.locator("#pref-currency").selectOption("USD");
      await closeBanner(page);
      await page.getByRole("button", { name: "Save Preferences" }).click();
      await banner(page, "Display preferences saved!");
      assert.equal(await ipc(page, "get_setting", { key: "currency_rate" }), "");
    },
  ],
  [
    "AI settings: saved, masked, kept, removed; the device scan without GPU hosts",
    async ({ page, url, outDir }) => {
      await open(page, url, "ai_settings", "AiSettingsScreen");
      await page.locator("#ai-mode").selectOption("hybrid_wording");
      await page.locator("#ai-endpoint").fill("  https://llm.example.test/v1  ");
      await page.locator("#ai-key").fill("sk-test-0123456789abcdef");
      await page.getByRole("checkbox").check();
      await page.getByRole("button", { name: "Save" }).click();
      await page.getByTestId("ai-saved").waitFor();
      assert.equal(await page.locator("#ai-key").inputValue(), "sk-***ef");
      const storage = await page.evaluate(() => ({ ...localStorage }));
      assert.equal(storage.vdn_ai_mode, "hybrid_wording");
      assert.equal(storage.vdn_ai_endpoint, "https://llm.example.test/v1");
      assert.equal(storage.vdn_ai_allow_external, "1");
      assert.ok(
        !JSON.stringify(storage).includes("sk-test"),
        "the key is never in browser storage",
      );
      await shoot(page, outDir, "ai-settings");

      await navigate(page, "overview");
      await navigate(page, "ai_settings");
      await page.locator('[data-screen="AiSettingsScreen"]').waitFor();
      await page.getByText("Hybrid", { exact: true }).waitFor();
      await page.getByText("Allowed", { exact: true }).waitFor();
      // The stored key's masked form reaches the field once the screen has read it.
      await page.waitForFunction(() => document.querySelector("#ai-key")?.value === "sk-***ef");
      assert.equal(await page.locator("#ai-key").inputValue(), "sk-***ef");
      await page.getByRole("button", { name: "Save" }).click();
      await page.getByTestId("ai-saved").waitFor();
      const boundKey = { api_key: "sk-***ef", endpoint: "https://llm.example.test/v1" };
      const storedKey = async () =>
        JSON.parse(await ipc(page, "get_setting", { key: "vdn_ai_api_key" }));
      assert.deepEqual(await storedKey(), boundKey);
      // The kept key does not follow the endpoint elsewhere: it must be entered again.
      await page.locator("#ai-endpoint").fill("https://elsewhere.example.test/v1");
      await page.getByRole("button", { name: "Save" }).click();
      await page
        .getByText("Failed to store the API key: Enter the secret again: the address changed.")
        .waitFor();
      assert.deepEqual(await storedKey(), boundKey);
      await page.locator("#ai-endpoint").fill("https://llm.example.test/v1");
      await page.locator("#ai-key").fill("");
      await page.getByRole("button", { name: "Save" }).click();
      await page.getByTestId("ai-saved").waitFor();
      assert.equal(await ipc(page, "get_setting", { key: "vdn_ai_api_key" }), "");

      await navigate(page, "ai_analyst");
      await page.locator('[data-screen="AiDeviceScanScreen"]').waitFor();
      await page.getByText("No scan executed yet").waitFor();
      const scan = page.waitForRequest((r) => r.url().endsWith("/ipc/run_scan"));
      await page.getByRole("button", { name: "Run AI Device Scan" }).click();
      assert.deepEqual(JSON.parse((await scan).postData()), {
        awsProfile: null,
        awsRegion: null,
        selectedAccounts: [],
        demoMode: false,
        includeKubernetes: false,
        kubeconfigPath: null,
        kubeContext: null,
        includeAiRuntime: true,
      });
      await page.getByText("Last run:", { exact: false }).waitFor({ timeout: 60_000 });
      assert.ok((await page.getByTestId("ai-findings").locator("li").count()) > 0);
      await shoot(page, outDir, "ai-device-scan");
    },
  ],
  [
    "sweep: planted secrets never come back in clear, nor sit in the store file",
    async ({ page, url, home }) => {
      const secrets = {
        aws: "aws-sweep-secret-QWERTY123456",
        doToken: "dop-sweep-token-ASDFGH987654",
        azure: "azure-sweep-secret-ZXCVBN111",
        proxyPassword: "proxy-sweep-pass-POIUYT222",
        policyPassword: "policy-sweep-pass-LKJHGF333",
        telegram: "123456:telegram-sweep-token-MNBVCX444",
        webhookPath: "webhook-sweep-path-TREWQ555",
        aiKey: "ai-sweep-key-YTREWQ666",
      };
      const apiToken = "vdn_sweeptoken0123456789abcdefABCDEF";
      await page.goto(url);
      await ipc(page, "save_aws_profile", {
        name: "sweep",
        key: "AKIASWEEP0001",
        secret: secrets.aws,
        region: "us-east-1",
      });
      await ipc(page, "save_cloud_profile", {
        provider: "digitalocean",
        name: "do-sweep",
        credentials: secrets.doToken,
        proxyProfileId: null,
      });
      await ipc(page, "save_cloud_profile", {
        provider: "azure",
        name: "az-sweep",
        credentials: JSON.stringify({
          subscription_id: "s",
          tenant_id: "t",
          client_id: "c",
          client_secret: secrets.azure,
        }),
        proxyProfileId: null,
      });
      await ipc(page, "save_proxy_profile", {
        id: null,
        name: "sweep-proxy",
        protocol: "http",
        host: "192.0.2.10",
        port: 3128,
        authUsername: "u",
        authPassword: secrets.proxyPassword,
      });
      await ipc(page, "save_setting", {
        key: "proxy_url",
        value: `http://u:${secrets.policyPassword}@192.0.2.11:3128`,
      });
      for (const [id, method, config] of [
        ["tg", "telegram", { token: secrets.telegram, chat_id: "-100" }],
        ["wh", "webhook", { url: `https://hooks.example.test/${secrets.webhookPath}` }],
      ])
        await ipc(page, "save_notification_channel", {
          channel: {
            id,
            name: id,
            method,
            config: JSON.stringify(config),
            is_active: true,
            proxy_profile_id: null,
            trigger_mode: "scan_complete",
            min_savings: null,
            min_findings: null,
          },
        });
      await ipc(page, "save_setting", { key: "api_access_token", value: apiToken });
      await ipc(page, "save_setting", { key: "vdn_ai_api_key", value: secrets.aiKey });

      const answers = [];
      const reading = [];
      page.on("response", (response) => {
        const path = new URL(response.url()).pathname;
        if (!path.startsWith("/ipc/")) return;
        const request = response.request().postData() ?? "";
        reading.push(
          response
            .text()
            .catch(() => "")
            .then((body) => answers.push({ path, request, body })),
        );
      });
      const ids = [
        "overview",
        "current_findings",
        "resource_inventory",
        "history",
        "governance",
        "health_metrics",
        "ai_analyst",
        "configuration",
        "accounts",
        "notifications",
        "network_proxy",
        "ai_settings",
        "local_api",
        "preferences",
        "support_center",
        "audit_log",
        "system_logs",
        "feedback",
      ];
      await page.goto(url);
      await waitForShell(page);
      for (const id of ids) {
        await navigate(page, id);
        await page.waitForTimeout(700);
      }
      await navigate(page, "accounts");
      await page.getByRole("button", { name: "Edit az-sweep" }).click();
      await page.getByRole("button", { name: "Show secret value" }).first().click();
      await page.waitForTimeout(500);
      await page.getByRole("button", { name: "Close" }).click();
      await navigate(page, "notifications");
      await page.getByRole("button", { name: "Edit tg" }).click();
      await page.waitForTimeout(500);

      // Every answer that has arrived is checked, also one whose body was still being read.
      await Promise.all(reading);
      for (const { path, request, body } of answers) {
        if (path === "/ipc/get_setting" && request.includes("api_access_token")) {
          assert.ok(body.includes(apiToken), "the API token is the one secret the page receives");
          continue;
        }
        for (const [kind, secret] of Object.entries({ ...secrets, apiToken }))
          assert.ok(!body.includes(secret), `${kind} in clear in the answer of ${path}`);
      }
      const storage = JSON.stringify(await page.evaluate(() => ({ ...localStorage })));
      for (const [kind, secret] of Object.entries({ ...secrets, apiToken }))
        assert.ok(!storage.includes(secret), `${kind} in browser storage`);
      for (const file of storeFiles(home)) {
        const bytes = readFileSync(file).toString("latin1");
        for (const [kind, secret] of Object.entries({ ...secrets, apiToken }))
          assert.ok(!bytes.includes(secret), `${kind} in clear in ${file}`);
      }
      assert.ok(storeFiles(home).length > 0);
      assert.ok(readdirSync(home).length > 0);
    },
  ],
];
