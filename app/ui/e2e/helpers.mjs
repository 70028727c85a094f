// What the browser suites share: the IPC call from the page, navigation, screenshots in both
// themes with the accessibility check, the keyboard check, downloaded files, writing the store
// file directly, PDF text and moto_server on a free local port.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const repo = resolve(fileURLToPath(import.meta.url), "../../../..");
export const motoFixture = join(repo, "tests/app/cleanup/moto_cleanup_fixture.py");

export const freePort = () =>
  new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });

export async function waitForHttp(url, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    try {
      await fetch(url);
      return true;
    } catch {
      await new Promise((r) => setTimeout(r, 200));
    }
  }
  return false;
}

/** moto_server on 127.0.0.1 with the cleanup fixture's resources, or nulls when it cannot start. */
export async function startMoto() {
  let moto = null;
  try {
    const port = await freePort();
    moto = spawn("moto_server", ["-H", "127.0.0.1", "-p", String(port)], { stdio: "ignore" });
    moto.on("error", () => {});
    const motoUrl = `http://127.0.0.1:${port}`;
    if (!(await waitForHttp(motoUrl, 30_000))) throw new Error("moto_server did not start");
    const motoIds = JSON.parse(
      execFileSync("python3", [motoFixture, motoUrl], { encoding: "utf8" }),
    );
    return { moto, motoUrl, motoIds };
  } catch (error) {
    console.log(`# moto_server unavailable (${error.message}): its tests are skipped`);
    moto?.kill();
    return { moto: null, motoUrl: null, motoIds: null };
  }
}

export const ipc = (page, command, args = {}) =>
  page.evaluate(
    async ([command, args]) => {
      const response = await fetch(`/ipc/${command}`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(args),
      });
      const body = await response.json();
      if (!response.ok) throw new Error(body);
      return body;
    },
    [command, args],
  );

// The shell's mount effect, which runs after the boot screen is gone, applies the stored
// appearance and installs the navigation hook: wait for both before reading or navigating.
export async function waitForShell(page) {
  await page.locator("#boot-screen").waitFor({ state: "detached" });
  await page.waitForFunction(() => window.__veydrinTest !== undefined);
}

export async function openDashboard(page, url) {
  await page.goto(url);
  await page.locator("#boot-screen").waitFor({ state: "detached" });
  await page.locator('[data-screen="Dashboard"]').waitFor();
}

export const navigate = (page, id, filter) =>
  page.evaluate(([id, filter]) => window.__veydrinTest.navigate(id, filter), [id, filter]);

// The window sizes every screenshot is taken at: a common laptop and a smaller one.
export const screenSizes = [
  [1440, 900],
  [1280, 800],
];

// Whether anything runs off the right edge: the page itself, and each scrolling table box
// (the findings table's and the audit log's among them), a pixel of rounding allowed.
export async function horizontalOverflow(page) {
  return page.evaluate(() => {
    const over = (element) => element.scrollWidth - element.clientWidth > 1;
    const found = [];
    if (over(document.documentElement)) found.push("document");
    for (const box of document.querySelectorAll(
      ".overflow-x-auto, .overflow-auto:not(.vdn-app-main)",
    )) {
      if (box.closest("[aria-hidden=true]") || box.clientWidth === 0) continue;
      if (box.querySelector("table") && over(box))
        found.push(box.querySelector("[data-testid]")?.dataset.testid ?? "table box");
    }
    return found;
  });
}

// The texts of the screen header's buttons that stand outside the row of its first button (a
// button belongs to that row when its middle lies within the first one's height).
export async function headerButtonsOffRow(page) {
  return page.evaluate(() => {
    const buttons = [...document.querySelectorAll(".vdn-page-header-actions button")].filter(
      (button) => button.getClientRects().length > 0,
    );
    if (buttons.length === 0) return [];
    const first = buttons[0].getBoundingClientRect();
    return buttons
      .filter((button) => {
        const box = button.getBoundingClientRect();
        const middle = box.top + box.height / 2;
        return middle < first.top || middle > first.bottom;
      })
      .map((button) => button.textContent.trim() || button.getAttribute("aria-label"));
  });
}

const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

// Serious and critical findings that only a colour the design fixes causes:
// each names the rule, the colours (axe's foreground and background) and why it stays.
export const acceptedViolations = [];

const accepted = (violation, node) =>
  acceptedViolations.some(
    (entry) =>
      entry.rule === violation.id &&
      entry.fg === node.data?.fgColor &&
      entry.bg === node.data?.bgColor,
  );

/**
 * axe-core over the whole page as it stands: every serious or critical violation, but those
 * listed as accepted, as lines naming the rule, the element and what axe says of it.
 */
export async function accessibilityViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe !== "undefined")))
    await page.addScriptTag({ path: axeScript });
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ["violations"] });
    return result.violations
      .filter((violation) => violation.impact === "serious" || violation.impact === "critical")
      .map((violation) => ({
        id: violation.id,
        impact: violation.impact,
        nodes: violation.nodes.map((node) => ({
          target: node.target.join(" "),
          summary: node.failureSummary,
          data: node.any.find((check) => check.data)?.data ?? null,
        })),
      }));
  });
  return violations.flatMap((violation) =>
    violation.nodes
      .filter((node) => !accepted(violation, node))
      .map(
        (node) =>
          `${violation.id} (${violation.impact}) at ${node.target}: ${node.summary.replace(/\s+/g, " ")}`,
      ),
  );
}

const setTheme = (page, theme) =>
  page.evaluate((theme) => {
    for (const element of [document.documentElement, document.body])
      element.classList.toggle("dark", theme === "dark");
  }, theme);

/**
 * axe-core over the page as it stands in the light and the dark theme: no serious or critical
 * violation but the accepted ones. The page is left in the dark theme, as `shoot` leaves it.
 */
export async function expectAccessible(page, name) {
  for (const theme of ["light", "dark"]) {
    await setTheme(page, theme);
    const violations = await accessibilityViolations(page);
    assert.deepEqual(violations, [], `${name} (${theme}) has accessibility violations`);
  }
}

// Screenshots of the page at each window size, light and dark, each checked for horizontal
// overflow and for header buttons in one row, and at the first size for accessibility (axe-core); the page keeps its size and the
// dark theme afterwards, as before.
export async function shoot(page, outDir, name) {
  const size = page.viewportSize();
  for (const [width, height] of screenSizes) {
    await page.setViewportSize({ width, height });
    for (const theme of ["light", "dark"]) {
      await setTheme(page, theme);
      const suffix = width === 1440 ? theme : `${theme}-${width}x${height}`;
      await page.screenshot({ path: join(outDir, `${name}-${suffix}.png`), fullPage: true });
      const overflow = await horizontalOverflow(page);
      assert.deepEqual(overflow, [], `${name} at ${width}x${height} (${theme}) overflows`);
      const offRow = await headerButtonsOffRow(page);
      assert.deepEqual(offRow, [], `${name} at ${width}x${height}: header buttons in one row`);
      if (width === screenSizes[0][0]) {
        const violations = await accessibilityViolations(page);
        assert.deepEqual(violations, [], `${name} (${theme}) has accessibility violations`);
      }
    }
  }
  await page.setViewportSize(size);
}

// Every control named can be reached with the Tab key, and shows where the focus is.
export async function expectKeyboardReachable(page, names) {
  await page.evaluate(() => document.activeElement?.blur());
  for (const name of names) {
    let reached = false;
    for (let i = 0; i < 160 && !reached; i += 1) {
      await page.keyboard.press("Tab");
      // A control is named by its text, its accessible label or its data-hub key.
      reached = await page.evaluate((name) => {
        const active = document.activeElement;
        return (
          active?.textContent?.trim() === name ||
          active?.getAttribute("aria-label") === name ||
          active?.getAttribute("data-hub") === name
        );
      }, name);
    }
    assert.ok(reached, `${name} is reachable with the keyboard`);
    const outline = await page.evaluate(
      () => getComputedStyle(document.activeElement).outlineStyle,
    );
    assert.notEqual(outline, "none", `${name} shows its focus`);
  }
}

export function downloaded(downloads, pattern) {
  const names = readdirSync(downloads).filter((name) => pattern.test(name));
  assert.equal(names.length, 1, `one file matching ${pattern} in ${readdirSync(downloads)}`);
  return join(downloads, names[0]);
}

/** Waits until exactly one file matching the pattern is in the folder, and gives its path. */
export async function waitForDownload(downloads, pattern, ms = 20_000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (readdirSync(downloads).some((name) => pattern.test(name)))
      return downloaded(downloads, pattern);
    await new Promise((r) => setTimeout(r, 100));
  }
  return downloaded(downloads, pattern);
}

export const storePath = (home) =>
  execFileSync("find", [home, "-name", "vdn_pro.db"], { encoding: "utf8" }).trim();

// Writes the store file behind the back end's back: states no command of the screens can make.
export function writeStore(home, sql, params = []) {
  execFileSync("python3", [
    "-c",
    "import sqlite3,sys,json; c=sqlite3.connect(sys.argv[1]); c.execute(sys.argv[2], json.loads(sys.argv[3])); c.commit()",
    storePath(home),
    sql,
    JSON.stringify(params),
  ]);
}

export const pdfText = (path) =>
  execFileSync("pdftotext", ["-layout", path, "-"], { encoding: "utf8" });
export const pdfPages = (path) =>
  Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [path], { encoding: "utf8" }))[1]);
