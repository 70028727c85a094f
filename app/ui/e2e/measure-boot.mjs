// Measures the time from navigation start to the shell's first render in headless Chromium,
// over fresh loads with an empty cache, against a running ui-harness.
//
//   node e2e/measure-boot.mjs http://127.0.0.1:PORT [loads]
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const [url, loads = "10"] = process.argv.slice(2);
const profile = mkdtempSync(join(tmpdir(), "vdn-boot-"));
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
});
const times = [];
try {
  const page = await browser.newPage();
  const cdp = await browser.newCDPSession(page);
  await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
  for (let i = 0; i < Number(loads); i += 1) {
    await page.goto(url);
    await page.locator("#boot-screen").waitFor({ state: "detached" });
    times.push(
      await page.evaluate(() => performance.getEntriesByName("vdn-shell-rendered")[0].startTime),
    );
  }
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
console.log(
  `first render: median ${median.toFixed(0)} ms, min ${times[0].toFixed(0)} ms, ` +
    `max ${times.at(-1).toFixed(0)} ms over ${times.length} loads`,
);
