// The scan results screen at a large account's scale, in Debian's Chromium against ui-harness:
// the time from opening the screen to its first rows (and to the explanations of its top findings,
// which follow the rows), and from one search keystroke to the rows it leaves. Figures only; goals:
// first rows within 1 s, a keystroke within 300 ms.
//
//   node bench/ui_results_bench.mjs --harness build/tests/ui-harness [--findings 100000] [--runs 3]
import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const { chromium } = createRequire(join(repo, "app/ui/package.json"))(
  "playwright-core",
);
const e2e = (name) =>
  import(pathToFileURL(join(repo, "app/ui/e2e", name)).href);
const { largeAccountFindings, storeFindings } = await e2e("large-account.mjs");
const { chromiumOptions, harnessEnvironment, startHarness } =
  await e2e("harness.mjs");

const { values } = parseArgs({
  options: {
    harness: { type: "string" },
    findings: { type: "string", default: "100000" },
    runs: { type: "string", default: "3" },
  },
});
if (!values.harness) {
  console.error(
    "usage: node bench/ui_results_bench.mjs --harness <ui-harness> [--findings N]",
  );
  process.exit(2);
}
const count = Number(values.findings);
const runs = Number(values.runs);

const seeded = largeAccountFindings(count);

const home = mkdtempSync(join(tmpdir(), "vdn-results-bench-"));
const { child: harness, url } = await startHarness(
  values.harness,
  [],
  harnessEnvironment(home, {}),
);

const median = (list) =>
  [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const browser = await chromium.launch(chromiumOptions);
try {
  let started = performance.now();
  await storeFindings(url, seeded);
  console.log(
    `seeded ${count} findings in ${(performance.now() - started).toFixed(0)} ms`,
  );

  const firstRows = [];
  const explained = [];
  const keystrokes = [];
  for (let run = 0; run < runs; run += 1) {
    const page = await browser.newPage({
      viewport: { width: 1440, height: 900 },
    });
    page.setDefaultTimeout(600_000);
    await page.goto(url);
    await page.locator('[data-screen="Dashboard"]').waitFor();
    // From the navigation to the first row in the document, and to the first explanation of
    // the top findings.
    const [rowsAt, explainedAt] = await page.evaluate(
      () =>
        new Promise((done) => {
          const start = performance.now();
          let rows = 0;
          const check = () => {
            if (!rows && document.querySelector("[data-finding-id]"))
              rows = performance.now() - start;
            const top = document.querySelector('[data-testid="top-findings"]');
            if (rows && top?.textContent.includes("Why: "))
              done([rows, performance.now() - start]);
            else requestAnimationFrame(check);
          };
          window.__veydrinTest.navigate("current_findings");
          requestAnimationFrame(check);
        }),
    );
    firstRows.push(rowsAt);
    explained.push(explainedAt);
    // One keystroke ("-7": ids and accounts holding it, about a seventh of the findings), a
    // second after the rows showed (as a user reads before typing), timed to the first paint
    // whose figures and rows show the narrower set.
    await page.waitForTimeout(1000);
    keystrokes.push(
      await page.evaluate(
        (total) =>
          new Promise((done) => {
            const search = document.querySelector('input[aria-label="Search"]');
            const slice = document.querySelector(
              '[data-testid="current-slice"]',
            );
            const start = performance.now();
            search.value = "-7";
            search.dispatchEvent(
              new InputEvent("input", { bubbles: true, data: "7" }),
            );
            const check = () => {
              const shown = Number.parseInt(slice.textContent, 10);
              if (
                shown !== total &&
                document.querySelector("[data-finding-id]")
              )
                done(performance.now() - start);
              else requestAnimationFrame(check);
            };
            requestAnimationFrame(check);
          }),
        count,
      ),
    );
    const rows = await page.locator("[data-finding-id]").count();
    console.log(
      `run ${run + 1}: first rows ${firstRows.at(-1).toFixed(0)} ms, ` +
        `top findings explained ${explained.at(-1).toFixed(0)} ms, ` +
        `search keystroke ${keystrokes.at(-1).toFixed(0)} ms, ${rows} rows in the document`,
    );
    await page.close();
  }
  console.log(
    `${count} findings: first rows median ${median(firstRows).toFixed(0)} ms (goal 1000), ` +
      `top findings explained median ${median(explained).toFixed(0)} ms, ` +
      `search keystroke median ${median(keystrokes).toFixed(0)} ms (goal 300)`,
  );
} finally {
  await browser.close();
  harness.kill();
  rmSync(home, { recursive: true, force: true });
}
