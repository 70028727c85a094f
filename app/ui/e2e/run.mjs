// End-to-end tests of the UI in Debian's Chromium, driven by playwright-core, against ui-harness
// (the embedded assets and IPC commands on 127.0.0.1).
//
//   node e2e/run.mjs --harness <path to ui-harness> --out <folder for screenshots> [--suite <stem>]
//
// Every e2e/<stem>.e2e.mjs is a suite; `--suite shell` runs e2e/shell.e2e.mjs alone. A suite
// exports:
//   tests     a list of [name, async fn(context)]; context holds page, url, outDir, browser, home
//             (the harness's HOME), downloads (its Downloads folder), allowConsoleErrors(regex)
//             and whatever the suite's prepare step gives;
//   prepare   optional: async ({ home }) => ({ args, env, context, close }): extra arguments and
//             environment for the harness (for example its endpoint flags towards a fake cloud),
//             more context for the tests, and a clean-up step run after the suite.
// Each suite gets its own temporary HOME, harness and browser. A test fails on any page error and
// on any console error that it did not allow; a command that the back end refuses is the
// screen's business (it shows the text), so the browser's note of a failed /ipc/ request is not
// counted.
import { mkdtempSync, mkdirSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";
import { chromium } from "playwright-core";
import { chromiumOptions, harnessEnvironment, startHarness } from "./harness.mjs";

const { values } = parseArgs({
  options: {
    harness: { type: "string" },
    out: { type: "string", default: "e2e-output" },
    suite: { type: "string", multiple: true },
  },
});
if (!values.harness) {
  console.error("usage: node e2e/run.mjs --harness <ui-harness> [--out <folder>] [--suite <stem>]");
  process.exit(2);
}
const outDir = resolve(values.out);
mkdirSync(outDir, { recursive: true });

const here = dirname(fileURLToPath(import.meta.url));
const allSuites = readdirSync(here)
  .filter((name) => name.endsWith(".e2e.mjs"))
  .map((name) => name.slice(0, -".e2e.mjs".length))
  .sort();
const chosen = values.suite ?? allSuites;
for (const stem of chosen) {
  if (!allSuites.includes(stem)) {
    console.error(`no suite e2e/${stem}.e2e.mjs (suites: ${allSuites.join(", ")})`);
    process.exit(2);
  }
}

const ignoredConsoleError = (message) =>
  message.text().startsWith("Failed to load resource") &&
  /\/ipc\/[^/]+$/.test(message.location()?.url ?? "");

async function runTest(name, test, shared) {
  const page = await shared.browser.newPage();
  const problems = [];
  const allowed = [];
  page.on("pageerror", (error) => problems.push(`page error: ${error}`));
  page.on("console", (message) => {
    if (message.type() !== "error" || ignoredConsoleError(message)) return;
    if (allowed.some((pattern) => pattern.test(message.text()))) return;
    problems.push(`console error: ${message.text()}`);
  });
  try {
    await test({ ...shared, page, allowConsoleErrors: (pattern) => allowed.push(pattern) });
    if (problems.length) throw new Error(problems.join("\n"));
    console.log(`ok - ${name}`);
    return true;
  } catch (error) {
    console.log(`not ok - ${name}\n  ${String(error?.stack ?? error).replace(/\n/g, "\n  ")}`);
    if (problems.length) console.log(`  ${problems.join("\n  ")}`);
    await page
      .screenshot({ path: join(outDir, `failed-${name.replace(/\W+/g, "-")}.png`) })
      .catch(() => {});
    return false;
  } finally {
    // Every test starts from empty storage, whatever the last one left.
    await page.unrouteAll({ behavior: "ignoreErrors" });
    await page.goto(shared.url).catch(() => {});
    await page.evaluate(() => localStorage.clear()).catch(() => {});
    await page.close();
  }
}

async function runSuite(stem) {
  const suite = await import(pathToFileURL(join(here, `${stem}.e2e.mjs`)).href);
  const home = mkdtempSync(join(tmpdir(), `vdn-ui-e2e-${stem}-`));
  const downloads = join(home, "Downloads");
  mkdirSync(downloads, { recursive: true });
  let prepared = {};
  let harness = null;
  let browser = null;
  let passed = 0;
  let failed = 0;
  try {
    prepared = (await suite.prepare?.({ home })) ?? {};
    const started = await startHarness(
      values.harness,
      prepared.args ?? [],
      harnessEnvironment(home, prepared.env ?? {}),
    );
    harness = started.child;
    browser = await chromium.launchPersistentContext(join(home, "chromium-profile"), {
      ...chromiumOptions,
      viewport: { width: 1440, height: 900 },
    });
    const shared = { url: started.url, outDir, browser, home, downloads, ...prepared.context };
    for (const [name, test] of suite.tests) {
      if (await runTest(`${stem}: ${name}`, test, shared)) passed += 1;
      else failed += 1;
    }
  } catch (error) {
    failed += 1;
    console.log(`not ok - ${stem}: suite set-up\n  ${String(error?.stack ?? error)}`);
  } finally {
    await browser?.close();
    harness?.kill("SIGTERM");
    await prepared.close?.();
    rmSync(home, { recursive: true, force: true });
  }
  return { passed, failed };
}

let passed = 0;
let failed = 0;
for (const stem of chosen) {
  const result = await runSuite(stem);
  passed += result.passed;
  failed += result.failed;
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
