// End-to-end tests of the UI shell in Debian's Chromium, driven by playwright-core, against
// ui-harness (the embedded assets and IPC commands on 127.0.0.1).
//
//   node e2e/run.mjs --harness <path to ui-harness> --out <folder for screenshots>
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { parseArgs } from "node:util";
import { chromium } from "playwright-core";
import { shellTests } from "./shell.e2e.mjs";

const { values } = parseArgs({
  options: { harness: { type: "string" }, out: { type: "string", default: "e2e-output" } },
});
if (!values.harness) {
  console.error("usage: node e2e/run.mjs --harness <ui-harness> [--out <folder>]");
  process.exit(2);
}
const outDir = resolve(values.out);
mkdirSync(outDir, { recursive: true });

// The harness keeps its data where the program would: in HOME and the XDG folders.
const home = mkdtempSync(join(tmpdir(), "vdn-ui-e2e-"));
const harnessEnv = {
  ...process.env,
  HOME: home,
  XDG_CONFIG_HOME: join(home, ".config"),
  XDG_DATA_HOME: join(home, ".local/share"),
  XDG_CACHE_HOME: join(home, ".cache"),
  XDG_STATE_HOME: join(home, ".local/state"),
};

function startHarness() {
  const child = spawn(values.harness, ["--port", "0"], {
    env: harnessEnv,
    stdio: ["ignore", "pipe", "inherit"],
  });
  return new Promise((resolveUrl, reject) => {
    const timer = setTimeout(() => reject(new Error("ui-harness did not start")), 15_000);
    child.once("error", reject);
    child.once("exit", (code) => reject(new Error(`ui-harness exited with ${code}`)));
    createInterface({ input: child.stdout }).once("line", (line) => {
      clearTimeout(timer);
      const match = /^listening on (http:\/\/127\.0\.0\.1:\d+)$/.exec(line);
      if (match) resolveUrl({ child, url: match[1] });
      else reject(new Error(`unexpected first line from ui-harness: ${line}`));
    });
  });
}

const { child: harness, url } = await startHarness();
const browser = await chromium.launchPersistentContext(join(home, "chromium-profile"), {
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--no-first-run",
    "--disable-sync",
  ],
  viewport: { width: 1440, height: 900 },
});

let passed = 0;
let failed = 0;
try {
  for (const [name, test] of shellTests) {
    const page = await browser.newPage();
    const consoleErrors = [];
    page.on("pageerror", (error) => consoleErrors.push(String(error)));
    try {
      await test({ page, url, outDir, browser });
      passed += 1;
      console.log(`ok - ${name}`);
    } catch (error) {
      failed += 1;
      console.log(`not ok - ${name}\n  ${String(error?.stack ?? error).replace(/\n/g, "\n  ")}`);
      if (consoleErrors.length) console.log(`  page errors: ${consoleErrors.join("; ")}`);
      await page.screenshot({ path: join(outDir, `failed-${name.replace(/\W+/g, "-")}.png`) });
    } finally {
      // Every test starts from empty storage, whatever the last one left.
      await page.unrouteAll({ behavior: "ignoreErrors" });
      await page.goto(url).catch(() => {});
      await page.evaluate(() => localStorage.clear()).catch(() => {});
      await page.close();
    }
  }
} finally {
  await browser.close();
  harness.kill("SIGTERM");
  rmSync(home, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
