// The shell: boot, side bar, navigation with aliases, usage events, theme and font size.
import assert from "node:assert/strict";
import { join } from "node:path";
import { shoot, waitForShell } from "./helpers.mjs";

const entries = [
  ["overview", "Dashboard", "Dashboard"],
  ["current_findings", "Scan Results", "ResourcesTable"],
  ["resource_inventory", "Resource Inventory", "ProviderResourcesScreen"],
  ["history", "Scan History", "HistoryScreen"],
  ["governance", "Governance", "GovernanceScreen"],
  ["health_metrics", "Health Metrics", "MonitorScreen"],
  ["ai_analyst", "AI Device Scan", "AiDeviceScanScreen"],
  ["configuration", "Configuration", "SettingsHubScreen"],
  ["accounts", "Accounts", "Settings", "clouds"],
  ["notifications", "Notifications", "Settings", "notifications"],
  ["network_proxy", "Proxy Profiles", "Settings", "proxies"],
  ["ai_settings", "AI Runtime Settings", "AiSettingsScreen"],
  ["local_api", "Local API", "Settings", "network"],
  ["preferences", "Preferences", "Settings", "appearance"],
  ["support_center", "Support Center", "SupportHubScreen"],
  ["audit_log", "Audit Log", "LogsScreen"],
  ["system_logs", "System Logs", "SystemLogsScreen"],
  ["feedback", "Feedback", "FeedbackManager"],
];

async function openShell(page, url) {
  await page.goto(url);
  await waitForShell(page);
  await page.locator(".vdn-app-shell").waitFor();
}

// Answers track_event in place of the back end and records its arguments; `reached(n)` resolves
// once n events have arrived (they are sent after the screen shows, from an effect).
async function recordUsageEvents(page) {
  const calls = [];
  const waiting = [];
  const settle = () => waiting.forEach((w) => calls.length >= w.count && w.resolve());
  await page.route("**/ipc/track_event", (route) => {
    calls.push(JSON.parse(route.request().postData() ?? "{}"));
    settle();
    return route.fulfill({ status: 200, contentType: "application/json", body: "null" });
  });
  const reached = (count) =>
    new Promise((resolve) => {
      waiting.push({ count, resolve });
      settle();
    });
  return { calls, reached };
}

async function expectScreen(page, screen) {
  await page.locator(`[data-screen="${screen}"]`).waitFor();
  assert.equal(await page.locator("[data-screen]").count(), 1, "exactly one screen is shown");
}

const currentEntry = (page) =>
  page
    .locator('.vdn-app-sidebar [aria-current="page"]')
    .evaluateAll((nodes) => nodes.map((node) => node.dataset.navId));

const navigate = (page, id, filter) =>
  page.evaluate(([id, filter]) => window.__veydrinTest.navigate(id, filter), [id, filter]);

export const tests = [
  [
    "the boot overlay clears and the dashboard opens",
    async ({ page, url }) => {
      const errors = [];
      page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
      const tracked = page.waitForResponse((r) => r.url().endsWith("/ipc/track_event"));
      await openShell(page, url);
      await expectScreen(page, "Dashboard");
      assert.deepEqual(await currentEntry(page), ["overview"]);
      await page.getByTestId("app-version").filter({ hasText: "v3.1.1" }).waitFor();
      assert.equal(await page.evaluate(() => document.title), "Veydrin");
      assert.ok(await page.evaluate(() => document.documentElement.classList.contains("dark")));
      const firstRender = await page.evaluate(
        () => performance.getEntriesByName("vdn-shell-rendered")[0]?.startTime,
      );
      assert.ok(firstRender > 0);
      console.log(`# shell first render ${firstRender.toFixed(0)} ms after navigation start`);
      // The back end took the start's usage event and the version read without complaint.
      assert.ok((await tracked).ok());
      assert.deepEqual(errors, []);
    },
  ],
  [
    "the boot page applies the stored theme before the application loads",
    async ({ page, url, allowConsoleErrors }) => {
      allowConsoleErrors(/^Failed to load resource/); // the application's script is held back
      await openShell(page, url);
      await page.evaluate(() => {
        localStorage.setItem("theme", "light");
        localStorage.setItem("fontSize", "small");
      });
      await page.route("**/assets/index-*.js", (route) => route.abort());
      await page.goto(url);
      const boot = await page.evaluate(() => ({
        dark: document.documentElement.classList.contains("dark"),
        background: document.documentElement.style.background,
        fontSize: getComputedStyle(document.documentElement).fontSize,
        overlay: document.getElementById("boot-screen")?.textContent?.trim(),
      }));
      assert.deepEqual(boot, {
        dark: false,
        background: "rgb(248, 250, 252)",
        fontSize: "16px",
        overlay: "Loading Veydrin...",
      });
      await page.evaluate(() => localStorage.clear());
    },
  ],
  [
    "the first screen in the page is the start script's first render, in both themes",
    async ({ page, url, allowConsoleErrors }) => {
      allowConsoleErrors(/^Failed to load resource/); // the start script is held back
      await page.setViewportSize({ width: 1280, height: 800 });
      const paintMarked = (page) =>
        page.waitForFunction(
          () => performance.getEntriesByName("veydrin-dashboard-first-paint").length > 0,
        );
      await page.goto(url);
      for (const theme of ["dark", "light"]) {
        await page.evaluate((theme) => localStorage.setItem("theme", theme), theme);
        // The page alone, its start script refused.
        await page.route("**/assets/index-*.js", (route) => route.abort());
        await page.goto(url);
        await paintMarked(page);
        const drawn = await page.evaluate(() => document.getElementById("root").innerHTML);
        assert.match(drawn, /data-screen="Dashboard"/);
        await page.unroute("**/assets/index-*.js");

        // The start script drawing the first screen itself: the page's copy taken out, the back
        // end's answers held so that no figure arrives, the markup read as the first frame starts.
        const page2 = await page.context().newPage();
        await page2.setViewportSize({ width: 1280, height: 800 });
        await page2.route("**/ipc/**", () => {});
        await page2.route("**/version", () => {});
        await page2.route(url, async (route) => {
          const response = await route.fetch();
          const text = await response.text();
          const start = text.indexOf('<div id="root">') + '<div id="root">'.length;
          const end = text.indexOf("</div>\n    <script>", start);
          assert.ok(start > 20 && end > start, "the page holds the first screen");
          await route.fulfill({ response, body: text.slice(0, start) + text.slice(end) });
        });
        await page2.addInitScript(() => {
          const mark = performance.mark.bind(performance);
          performance.mark = (name, options) => {
            if (name === "vdn-shell-rendered") {
              window.__firstRender = document.getElementById("root").innerHTML;
            }
            return mark(name, options);
          };
        });
        await page2.goto(url);
        await page2.waitForFunction(() => window.__firstRender !== undefined);
        const rendered = await page2.evaluate(() => window.__firstRender);
        await page2.close();
        assert.equal(drawn, rendered, `${theme}: the markup`);
      }
      await page.evaluate(() => localStorage.clear());
    },
  ],
  [
    "the start script runs once the page's first screen is drawn, at once where that copy goes",
    async ({ page, url }) => {
      // Whether the paint mark was set when the start script's element went into the page.
      await page.addInitScript(() => {
        new MutationObserver((records) => {
          for (const record of records)
            for (const node of record.addedNodes)
              if (
                node.tagName === "SCRIPT" &&
                node.type === "module" &&
                !("__startAfterPaint" in window)
              )
                window.__startAfterPaint =
                  performance.getEntriesByName("veydrin-dashboard-first-paint").length > 0;
        }).observe(document, { childList: true, subtree: true });
      });
      const started = async () => {
        await page.waitForFunction(() => "__startAfterPaint" in window);
        await waitForShell(page);
        return page.evaluate(() => window.__startAfterPaint);
      };
      await page.setViewportSize({ width: 1280, height: 800 });
      await page.goto(url);
      assert.equal(await started(), true, "with the page's copy");
      // Narrower than the shell's advisory width the copy goes: nothing to wait for.
      await page.setViewportSize({ width: 1199, height: 800 });
      await page.goto(url);
      assert.equal(await started(), false, "without it");
    },
  ],
  [
    "every side-bar entry shows its screen",
    async ({ page, url }) => {
      await openShell(page, url);
      const groups = await page
        .locator(".vdn-app-sidebar nav > div > div:first-child")
        .allInnerTexts();
      assert.deepEqual(
        groups.map((title) => title.toUpperCase()),
        ["OPERATIONS", "ANALYSIS", "CONFIGURATION", "SUPPORT"],
      );
      for (const [id, label, screen, tab] of entries) {
        const button = page.locator(`.vdn-app-sidebar [data-nav-id="${id}"]`);
        assert.equal((await button.innerText()).trim(), label);
        const moved = (await currentEntry(page))[0] !== id;
        await button.click();
        await expectScreen(page, screen);
        assert.deepEqual(await currentEntry(page), [id]);
        // After a move to another entry the focus goes to the new screen's heading, once that
        // shows (the dashboard, shown at start, is no move).
        if (moved)
          await page
            .waitForFunction(
              (screen) =>
                document.activeElement?.tagName === "H1" &&
                document.activeElement.closest(`[data-screen="${screen}"]`) !== null,
              screen,
            )
            .catch(async () => {
              const at = await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 120));
              assert.fail(`after ${id} the focus is on ${at}, not the heading`);
            });
        if (tab) {
          await page.locator(`[data-screen="Settings"][data-section="${tab}"]`).waitFor();
          assert.equal(await page.locator("h1").innerText(), label);
        }
      }
    },
  ],
  [
    "every screen at 1440x900 and 1280x800, light and dark, without sideways overflow",
    async ({ page, url, outDir }) => {
      await openShell(page, url);
      for (const [id, , screen, tab] of entries) {
        await navigate(page, id);
        await expectScreen(page, screen);
        // What each screen loads at start has arrived (its loading texts are gone).
        await page.getByText(/^Loading/).waitFor({ state: "detached" });
        await shoot(page, outDir, `screen-${tab ?? id}`);
      }
    },
  ],
  [
    "aliases and unknown ids",
    async ({ page, url }) => {
      await openShell(page, url);
      const aliases = [
        ["scan-history", "history", "HistoryScreen"],
        ["dashboard", "overview", "Dashboard"],
        ["scan_results", "current_findings", "ResourcesTable"],
        ["resources", "resource_inventory", "ProviderResourcesScreen"],
        ["monitor", "health_metrics", "MonitorScreen"],
        ["logs", "audit_log", "LogsScreen"],
        ["settings", "configuration", "SettingsHubScreen"],
        ["scan_history", "history", "HistoryScreen"],
      ];
      for (const [alias, id, screen] of aliases) {
        await navigate(page, alias);
        await expectScreen(page, screen);
        assert.deepEqual(await currentEntry(page), [id], alias);
      }
      await navigate(page, "no_such_screen");
      await page.locator("[data-screen]").waitFor({ state: "detached" });
      assert.deepEqual(await currentEntry(page), []);
      await page.locator(".vdn-topbar").waitFor();
    },
  ],
  [
    "usage events and the audit log's initial filter",
    async ({ page, url }) => {
      const { calls, reached } = await recordUsageEvents(page);
      await openShell(page, url);
      await expectScreen(page, "Dashboard");
      const tabs = () => calls.map((call) => call.meta.tab);
      await reached(1);
      assert.deepEqual(calls, [{ event: "app_view_tab", meta: { tab: "overview" } }]);

      await navigate(page, "audit_log", { filter: "cleanup" });
      await expectScreen(page, "LogsScreen");
      const action = page.getByLabel("Action filter");
      await page.waitForFunction(
        () => document.querySelector('[aria-label="Action filter"]')?.value === "CLEANUP",
      );
      // The same entry again: no usage event; the screen keeps its action filter.
      await page.locator('.vdn-app-sidebar [data-nav-id="audit_log"]').click();
      await expectScreen(page, "LogsScreen");
      assert.equal(await action.inputValue(), "CLEANUP");

      await page.locator('.vdn-app-sidebar [data-nav-id="overview"]').click();
      await page.locator('.vdn-app-sidebar [data-nav-id="overview"]').click();
      await expectScreen(page, "Dashboard");
      // Another entry's event comes after any the repeated clicks might have sent.
      await page.locator('.vdn-app-sidebar [data-nav-id="history"]').click();
      await reached(4);
      assert.deepEqual(tabs(), ["overview", "audit_log", "overview", "history"]);
    },
  ],
  [
    "theme and font size survive a reload",
    async ({ page, url, outDir }) => {
      await openShell(page, url);
      const appearance = () =>
        page.evaluate(() => ({
          dark: document.documentElement.classList.contains("dark"),
          bodyDark: document.body.classList.contains("dark"),
          fontSize: getComputedStyle(document.documentElement).fontSize,
          background: getComputedStyle(document.body).backgroundColor,
        }));
      const dark = { dark: true, bodyDark: true, background: "rgb(2, 6, 23)" };
      assert.deepEqual(await appearance(), { ...dark, fontSize: "18px" });

      await page.evaluate(() => {
        localStorage.setItem("theme", "light");
        localStorage.setItem("fontSize", "large");
      });
      await page.reload();
      await waitForShell(page);
      assert.deepEqual(await appearance(), {
        dark: false,
        bodyDark: false,
        fontSize: "20px",
        background: "rgb(248, 250, 252)",
      });
      await page.screenshot({ path: join(outDir, "shell-light.png") });

      await page.evaluate(() => {
        localStorage.setItem("theme", "dark");
        localStorage.setItem("fontSize", "medium");
      });
      await page.reload();
      await waitForShell(page);
      assert.deepEqual(await appearance(), { ...dark, fontSize: "18px" });
      await page.screenshot({ path: join(outDir, "shell-dark.png") });
      await page.evaluate(() => localStorage.clear());
    },
  ],
  [
    "the viewport advisory shows below 1200 pixels",
    async ({ page, url }) => {
      await page.setViewportSize({ width: 1199, height: 800 });
      await openShell(page, url);
      const advisory = page.getByText("Best experience starts at 1200px width.");
      await advisory.waitFor();
      await page.setViewportSize({ width: 1200, height: 800 });
      await advisory.waitFor({ state: "detached" });
    },
  ],
  [
    "a screen module that fails to load shows the error page",
    async ({ page, url, allowConsoleErrors }) => {
      await page.route("**/assets/FeedbackManager-*.js", (route) => route.abort());
      allowConsoleErrors(/./);
      await openShell(page, url);
      await page.locator('.vdn-app-sidebar [data-nav-id="feedback"]').click();
      await page.getByRole("heading", { name: "Application Error" }).waitFor();
      await page.getByText("Please report this issue through the local Support Center.").waitFor();
    },
  ],
];
