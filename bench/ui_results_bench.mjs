// The scan results screen at a large account's scale, in Debian's Chromium against ui-harness:
// the time from opening the screen to its first rows (and to the explanations of its top findings,
// which follow the rows), from one search keystroke to the rows it leaves, from select-all to the
// selection bar's count and on to its actions enabled (the selection's rows come), Chromium's memory (the summed proportional set size of its processes)
// after them, and the time from opening the resource inventory to its first detail rows. Figures
// only; goals: first rows within 1 s, a keystroke and select-all within 300 ms, Chromium within
// 1 GB, the inventory's first rows within 1 s. Then each export of every finding (the CSV report,
// the PDF report, the handoff pack), --runs times in a row in one page: from the click to the
// saved file shown (the harness starts the desktop's opener, a fake one here), the longest task
// on the page's main thread meanwhile (the long tasks Chromium reports), and the harness's
// largest resident size while it runs (sampled every 50 ms); goals: a million rows within 5 s,
// no main-thread task over 300 ms, the harness within 1.5 GB. Beside them, in a page of its own, the paged
// findings commands called as a screen calls them: opening the view (its first page), one search
// keystroke's page and select-all's row keys, with Chromium's memory after them; and the same for
// the inventory: its screen's search keystroke and select-all, and its view's commands beside the
// whole rows table it loaded before.
//
//   node bench/ui_results_bench.mjs --harness build/tests/ui-harness [--findings 100000] [--runs 3]
//                                   [--dist DIR] [--export-only] [--exports csv,pdf,handoff]
//                                   [--export-limit SECONDS]
//
// --export-only measures the exports alone (at a million findings the rest takes long); --exports
// names the ones measured, and an export not done within --export-limit (600) s is given up.
// --dist serves the page from a Vite build folder instead of the harness's embedded assets (the
// commands still go to the harness), to compare a page change with the same back end.
import { execFileSync } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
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
    dist: { type: "string" },
    "export-only": { type: "boolean", default: false },
    exports: { type: "string", default: "csv,pdf,handoff" },
    "export-limit": { type: "string", default: "600" },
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
// Showing a saved file starts the desktop's opener: a fake one notes the path instead.
const revealed = join(home, "revealed.txt");
mkdirSync(join(home, "bin"));
writeFileSync(
  join(home, "bin", "xdg-open"),
  `#!/bin/sh\necho "$1" >> "${revealed}"\n`,
  {
    mode: 0o755,
  },
);
const downloads = join(home, "Downloads");
mkdirSync(downloads, { recursive: true });
const harnessEnv = harnessEnvironment(home, {
  PATH: `${join(home, "bin")}:${process.env.PATH}`,
});
let { child: harness, url } = await startHarness(
  values.harness,
  [],
  harnessEnv,
);

// The harness's resident size now, and its peak so far, in bytes.
function harnessMemory() {
  const status = readFileSync(`/proc/${harness.pid}/status`, "utf8");
  const kb = (key) =>
    Number(new RegExp(`^${key}:\\s+(\\d+) kB`, "m").exec(status)?.[1] ?? 0) *
    1024;
  return { rss: kb("VmRSS"), peak: kb("VmHWM") };
}

// The whole-list exports the results screen offers, each started as a user starts it and done
// when the desktop's opener is handed its file (and, for the handoff pack, its notice shows):
// the CSV report, the PDF report (its dialog's "Download PDF", the checklist columns on by
// default) and the handoff pack of the filtered set (nothing selected, no filter: every finding).
const exportKinds = {
  csv: {
    label: "CSV report",
    start: (page) =>
      page.getByRole("button", { name: "CSV", exact: true }).click(),
    done: async () => {},
  },
  pdf: {
    label: "PDF report",
    start: async (page) => {
      await page.getByRole("button", { name: "PDF Report" }).click();
      await page
        .getByRole("dialog")
        .getByRole("button", { name: "Download PDF" })
        .click();
    },
    done: (page) =>
      page.getByRole("dialog").waitFor({ state: "detached", timeout: 600_000 }),
  },
  handoff: {
    label: "handoff pack",
    start: (page) =>
      page.getByRole("button", { name: "Create Handoff Pack" }).click(),
    done: (page) =>
      page
        .getByText(/^Handoff pack \S+ created for \d+ findings\.$/)
        .last()
        .waitFor({ timeout: 600_000 }),
  },
};

// One export from a page showing the results: from the click to the opener's note of the saved
// file (shown), the longest main-thread task meanwhile (the long tasks Chromium reports), the
// harness's largest resident size while it ran (sampled every 50 ms) and the files it saved.
// An export that fails shows its error line; one that takes longer than `limit` ms is given up.
async function timeExport(page, kind, limit) {
  rmSync(revealed, { force: true });
  for (const name of readdirSync(downloads))
    rmSync(join(downloads, name), { force: true });
  await page.evaluate(() => {
    window.__longest = 0;
    window.__tasks = new PerformanceObserver((list) => {
      for (const entry of list.getEntries())
        window.__longest = Math.max(window.__longest, entry.duration);
    });
    window.__tasks.observe({ type: "longtask" });
  });
  let largest = harnessMemory().rss;
  const sampler = setInterval(() => {
    largest = Math.max(largest, harnessMemory().rss);
  }, 50);
  const start = performance.now();
  let failed = "";
  let lookedAt = start;
  try {
    await exportKinds[kind].start(page);
    while (!existsSync(revealed)) {
      if (performance.now() - start > limit) {
        failed = `not done after ${(limit / 1000).toFixed(0)} s`;
        break;
      }
      await new Promise((done) => setTimeout(done, 20));
      // The error line is looked for twice a second: a locator polled without pause keeps the
      // page's main thread busy, and the handoff pack's save needs it.
      if (performance.now() - lookedAt < 500) continue;
      lookedAt = performance.now();
      const error = await page.evaluate(
        () =>
          /((CSV|PDF) export failed|Failed to create handoff pack): [^\n]*/.exec(
            document.body.innerText,
          )?.[0] ?? "",
      );
      if (error) {
        failed = error;
        break;
      }
    }
    if (!failed) await exportKinds[kind].done(page);
  } finally {
    clearInterval(sampler);
  }
  const shown = performance.now() - start;
  // Long tasks are reported after they end: a frame later every one of the export's is in.
  const longest = await page.evaluate(
    () =>
      new Promise((done) =>
        requestAnimationFrame(() =>
          setTimeout(() => {
            window.__tasks.disconnect();
            done(window.__longest);
          }, 100),
        ),
      ),
  );
  let bytes = 0;
  for (const name of readdirSync(downloads))
    bytes += statSync(join(downloads, name)).size;
  return { shown, longest, largest, bytes, failed };
}

// The summed proportional set size of every process under this one but the harness: the
// browser's processes.
function chromiumBytes() {
  const children = new Map();
  for (const line of execFileSync("ps", ["-e", "-o", "pid=,ppid="], {
    encoding: "utf8",
  })
    .trim()
    .split("\n")) {
    const [pid, ppid] = line.trim().split(/\s+/).map(Number);
    children.set(ppid, [...(children.get(ppid) ?? []), pid]);
  }
  let bytes = 0;
  const walk = (pid) => {
    for (const child of children.get(pid) ?? []) {
      if (child === harness.pid) continue;
      try {
        const pss = /^Pss:\s+(\d+) kB/m.exec(
          readFileSync(`/proc/${child}/smaps_rollup`, "utf8"),
        );
        if (pss) bytes += Number(pss[1]) * 1024;
      } catch {
        // The process ended while it was read.
      }
      walk(child);
    }
  };
  walk(process.pid);
  return bytes;
}

// A page of the benchmark, its assets from --dist when given. `settled`: returned once the
// dashboard's analyst summary has come, which reads every finding in the same back end (some
// seconds and a gigabyte at a million findings): a timing that starts before it measures both.
async function openPage({ settled = false } = {}) {
  const page = await browser.newPage({
    viewport: { width: 1440, height: 900 },
  });
  page.setDefaultTimeout(600_000);
  if (values.dist) {
    const dist = resolve(values.dist);
    await page.route(`${url}/**`, (route) => {
      const path = new URL(route.request().url()).pathname;
      if (/^\/(ipc|events|version|test)(\/|$)/.test(path))
        return route.continue();
      const file = join(dist, path === "/" ? "index.html" : path);
      return route.fulfill({
        path: existsSync(file) ? file : join(dist, "index.html"),
      });
    });
  }
  const analyst =
    settled &&
    page.waitForResponse((response) =>
      response.url().endsWith("/ipc/get_ai_analyst_summary"),
    );
  await page.goto(url);
  // The page draws the dashboard from index.html before its start script runs; the shell is
  // live (and its navigation hook installed) once the boot screen is gone.
  await page.locator("#boot-screen").waitFor({ state: "detached" });
  await page.waitForFunction(() => window.__veydrinTest !== undefined);
  await page.locator('[data-screen="Dashboard"]').waitFor();
  if (analyst) await analyst;
  return page;
}

// The paged commands, called from a page as the screens call them: opening a view of the
// findings (its first page and figures), the page of one search keystroke ("-7", as above) and
// the row keys of select-all over the narrowed set, each timed from the call to its parsed
// answer.
async function pagedCommands(page) {
  return page.evaluate(async () => {
    const call = async (name, args) => {
      const answer = await fetch(`/ipc/${name}`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify(args),
      });
      if (!answer.ok)
        throw new Error(`${name}: ${answer.status} ${await answer.text()}`);
      return answer.json();
    };
    const timed = async (name, args) => {
      const start = performance.now();
      const answer = await call(name, args);
      return [performance.now() - start, answer];
    };
    const filters = {
      search: "",
      provider: "All",
      providerNames: [],
      accountId: "",
      resourceType: "",
      deleteOnly: false,
      ownerId: "",
      orgUnitId: "",
    };
    const narrowed = { ...filters, search: "-7" };
    const [open, opened] = await timed("open_findings_view", {
      filters,
      page: 0,
      pageSize: 100,
    });
    const [search, searched] = await timed("get_findings_view_page", {
      view: opened.view,
      filters: narrowed,
      page: 0,
      pageSize: 100,
    });
    const [selectAll, keys] = await timed("get_findings_view_keys", {
      view: opened.view,
      filters: narrowed,
    });
    return {
      open,
      search,
      selectAll,
      narrowed: searched.filtered.count,
      keys: keys.length,
    };
  });
}

// In the inventory screen: one search keystroke ("-7") until the pager counts the rows it
// leaves, then select-all until it and the rows shown are ticked, and on until the slice's keys
// came (the detail table no longer busy).
async function inventoryInteractions(page) {
  return page.evaluate(
    () =>
      new Promise((done) => {
        const range = () =>
          document.querySelector("[data-testid=results-range]")?.textContent;
        const until = (changed, then) => {
          const start = performance.now();
          const check = () => {
            if (changed()) then(performance.now() - start);
            else requestAnimationFrame(check);
          };
          return check;
        };
        const search = document.querySelector('input[type="search"]');
        const before = range();
        const typed = until(
          () => range() !== before,
          (keystroke) => {
            const all = document.querySelector(
              'input[aria-label="Select all findings"]',
            );
            const table = document.querySelector("[data-testid=detail-table]");
            const ticked = until(
              () =>
                all.checked &&
                document.querySelector("[data-detail-id] input:checked"),
              (selectAll) => {
                const keyed = until(
                  () => table.getAttribute("aria-busy") !== "true",
                  (rest) => done([keystroke, selectAll, selectAll + rest]),
                );
                keyed();
              },
            );
            all.click();
            requestAnimationFrame(ticked);
          },
        );
        search.value = "-7";
        search.dispatchEvent(new InputEvent("input", { bubbles: true }));
        requestAnimationFrame(typed);
      }),
  );
}

// The inventory's commands from a page: opening its view (the provider rows and the first
// page), one search keystroke's page and select-all's keys; beside them the rows table that the
// screen loaded whole before, each timed from the call to its parsed answer.
async function inventoryCommands(page) {
  return page.evaluate(async () => {
    const timed = async (name, args) => {
      const start = performance.now();
      const answer = await fetch(`/ipc/${name}`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify(args),
      });
      if (!answer.ok)
        throw new Error(`${name}: ${answer.status} ${await answer.text()}`);
      const parsed = await answer.json();
      return [performance.now() - start, parsed];
    };
    const filter = { providers: [], account: "", search: "" };
    const narrowed = { ...filter, search: "-7" };
    const [open, opened] = await timed("open_inventory_view", {
      metrics: [],
      providers: [
        { value: "aws", label: "AWS" },
        { value: "gcp", label: "Google Cloud (GCP)" },
        { value: "azure", label: "Azure" },
      ],
      filter,
      page: 0,
      pageSize: 100,
    });
    const [search, searched] = await timed("get_inventory_view_page", {
      view: opened.view,
      filter: narrowed,
      page: 0,
      pageSize: 100,
    });
    const [selectAll] = await timed("get_inventory_view_keys", {
      view: opened.view,
      filter: narrowed,
    });
    const [rowsTable] = await timed("get_enriched_scan_rows", {});
    return { open, search, selectAll, rowsTable, narrowed: searched.count };
  });
}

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
  const selectAlls = [];
  const selectAllsEnabled = [];
  const memories = [];
  const inventories = [];
  const pagedOpens = [];
  const pagedSearches = [];
  const pagedSelectAlls = [];
  const pagedMemories = [];
  const inventoryKeystrokes = [];
  const inventorySelectAlls = [];
  const inventoryKeyed = [];
  const inventoryMemories = [];
  const inventoryOpens = [];
  for (let run = 0; run < runs && !values["export-only"]; run += 1) {
    const page = await openPage();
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
    // Select-all over the narrowed set, timed to the paint of the selection bar's count, and on
    // to the paint where its actions are enabled (the bar no longer busy).
    await page.waitForTimeout(500);
    const [counted, enabled] = await page.evaluate(
      () =>
        new Promise((done) => {
          const all = document.querySelector(
            'input[aria-label="Select all visible"]',
          );
          const start = performance.now();
          let countedAt = 0;
          all.click();
          const check = () => {
            const bar = document.querySelector('[data-testid="selection-bar"]');
            if (
              !countedAt &&
              bar &&
              /[1-9]\d* items selected/.test(bar.textContent)
            )
              countedAt = performance.now() - start;
            if (countedAt && bar?.getAttribute("aria-busy") === "false")
              done([countedAt, performance.now() - start]);
            else requestAnimationFrame(check);
          };
          requestAnimationFrame(check);
        }),
    );
    selectAlls.push(counted);
    selectAllsEnabled.push(enabled);
    memories.push(chromiumBytes());
    const rows = await page.locator("[data-finding-id]").count();
    console.log(
      `run ${run + 1}: first rows ${firstRows.at(-1).toFixed(0)} ms, ` +
        `top findings explained ${explained.at(-1).toFixed(0)} ms, ` +
        `search keystroke ${keystrokes.at(-1).toFixed(0)} ms, ` +
        `select-all ${selectAlls.at(-1).toFixed(0)} ms (actions enabled ${selectAllsEnabled.at(-1).toFixed(0)} ms), ` +
        `Chromium ${(memories.at(-1) / 2 ** 20).toFixed(0)} MB, ${rows} rows in the document`,
    );
    await page.close();

    // The inventory in a fresh page: from the navigation to its first detail row.
    const inventory = await openPage();
    inventories.push(
      await inventory.evaluate(
        () =>
          new Promise((done) => {
            const start = performance.now();
            const check = () => {
              if (
                document.querySelector(
                  "[data-detail-id], [data-testid=load-failed]",
                ) ||
                document.body.textContent.includes(
                  "Failed to load provider summary",
                )
              )
                done(performance.now() - start);
              else requestAnimationFrame(check);
            };
            window.__veydrinTest.navigate("resource_inventory");
            requestAnimationFrame(check);
          }),
      ),
    );
    const detailRows = await inventory.locator("[data-detail-id]").count();
    const failed = await inventory
      .getByText("Failed to load provider summary")
      .count();
    if (!failed) {
      const [keystroke, selectAll, keyed] =
        await inventoryInteractions(inventory);
      inventoryKeystrokes.push(keystroke);
      inventorySelectAlls.push(selectAll);
      inventoryKeyed.push(keyed);
    }
    inventoryMemories.push(chromiumBytes());
    console.log(
      `run ${run + 1}: inventory first rows ${inventories.at(-1).toFixed(0)} ms, ` +
        `${detailRows} detail rows in the document` +
        (failed
          ? " (the load failed)"
          : `, search keystroke ${inventoryKeystrokes.at(-1).toFixed(0)} ms, ` +
            `select-all ${inventorySelectAlls.at(-1).toFixed(0)} ms (keys came ${inventoryKeyed.at(-1).toFixed(0)} ms), ` +
            `Chromium ${(inventoryMemories.at(-1) / 2 ** 20).toFixed(0)} MB`),
    );
    await inventory.close();

    const inventoryPaged = await openPage();
    const inventoryAnswer = await inventoryCommands(inventoryPaged);
    inventoryOpens.push(inventoryAnswer.open);
    console.log(
      `run ${run + 1}: inventory commands: open ${inventoryAnswer.open.toFixed(0)} ms, ` +
        `search page ${inventoryAnswer.search.toFixed(0)} ms (${inventoryAnswer.narrowed} findings), ` +
        `select-all keys ${inventoryAnswer.selectAll.toFixed(0)} ms, ` +
        `the whole rows table (get_enriched_scan_rows) ${inventoryAnswer.rowsTable.toFixed(0)} ms`,
    );
    await inventoryPaged.close();

    const paged = await openPage();
    const answer = await pagedCommands(paged);
    pagedOpens.push(answer.open);
    pagedSearches.push(answer.search);
    pagedSelectAlls.push(answer.selectAll);
    pagedMemories.push(chromiumBytes());
    console.log(
      `run ${run + 1}: paged commands: open ${answer.open.toFixed(0)} ms, ` +
        `search page ${answer.search.toFixed(0)} ms (${answer.narrowed} findings), ` +
        `select-all keys ${answer.selectAll.toFixed(0)} ms (${answer.keys} keys), ` +
        `Chromium ${(pagedMemories.at(-1) / 2 ** 20).toFixed(0)} MB`,
    );
    await paged.close();
  }
  if (!values["export-only"]) {
    console.log(
      `${count} findings: first rows median ${median(firstRows).toFixed(0)} ms (goal 1000), ` +
        `top findings explained median ${median(explained).toFixed(0)} ms, ` +
        `search keystroke median ${median(keystrokes).toFixed(0)} ms (goal 300), ` +
        `select-all median ${median(selectAlls).toFixed(0)} ms (goal 300; actions enabled median ` +
        `${median(selectAllsEnabled).toFixed(0)} ms), ` +
        `Chromium largest ${(Math.max(...memories) / 2 ** 20).toFixed(0)} MB (goal 1024), ` +
        `inventory first rows median ${median(inventories).toFixed(0)} ms (goal 1000)`,
    );
    console.log(
      `${count} findings, paged commands: open (first page) median ${median(pagedOpens).toFixed(0)} ms, ` +
        `search page median ${median(pagedSearches).toFixed(0)} ms, ` +
        `select-all keys median ${median(pagedSelectAlls).toFixed(0)} ms, ` +
        `Chromium largest ${(Math.max(...pagedMemories) / 2 ** 20).toFixed(0)} MB`,
    );
    if (inventoryKeystrokes.length)
      console.log(
        `${count} findings, inventory: search keystroke median ${median(inventoryKeystrokes).toFixed(0)} ms, ` +
          `select-all median ${median(inventorySelectAlls).toFixed(0)} ms ` +
          `(keys came median ${median(inventoryKeyed).toFixed(0)} ms), ` +
          `Chromium largest ${(Math.max(...inventoryMemories) / 2 ** 20).toFixed(0)} MB, ` +
          `inventory commands: open (first page) median ${median(inventoryOpens).toFixed(0)} ms`,
      );
  }

  // Each kind of export in a harness started anew over the stored findings, as the program is
  // when it opens a large account's store: the seeding's own request (a quarter of a gigabyte of
  // JSON) leaves memory behind that is no part of an export, and one kind's leaves none for the
  // next.
  const limit = Number(values["export-limit"]) * 1000;
  for (const kind of values.exports.split(",").filter(Boolean)) {
    if (!exportKinds[kind]) throw new Error(`unknown export ${kind}`);
    const { label } = exportKinds[kind];
    harness.kill();
    await new Promise((done) => harness.once("exit", done));
    ({ child: harness, url } = await startHarness(
      values.harness,
      [],
      harnessEnv,
    ));
    // The exports of one kind run one after another in one page, as a user repeats one. A page
    // opened for each export starts at the dashboard each time, whose analyst summary then runs
    // beside the export: a million findings' CSV report took 5-11 s then, and the harness grew
    // by some 200 MB a page.
    const exporting = await openPage({ settled: true });
    await exporting.evaluate(() =>
      window.__veydrinTest.navigate("current_findings"),
    );
    await exporting.locator("[data-finding-id]").first().waitFor();
    const times = [];
    for (let run = 0; run < runs; run += 1) {
      const before = harnessMemory().rss;
      const done = await timeExport(exporting, kind, limit);
      const { peak } = harnessMemory();
      console.log(
        `${label} ${run + 1}: ${done.failed ? `${done.failed}, ` : ""}shown ${done.shown.toFixed(0)} ms, ` +
          `longest main-thread task ${done.longest.toFixed(0)} ms, harness largest ` +
          `${(done.largest / 2 ** 20).toFixed(0)} MB (${(before / 2 ** 20).toFixed(0)} MB before, ` +
          `peak so far ${(peak / 2 ** 20).toFixed(0)} MB), ${(done.bytes / 2 ** 20).toFixed(1)} MB saved`,
      );
      if (done.failed) break;
      times.push(done);
    }
    await exporting.close();
    if (times.length)
      console.log(
        `${count} findings, ${label}: slowest ${Math.max(...times.map((e) => e.shown)).toFixed(0)} ms ` +
          `(goal 5000 at a million), longest main-thread task ` +
          `${Math.max(...times.map((e) => e.longest)).toFixed(0)} ms (goal 300), harness largest ` +
          `${(Math.max(...times.map((e) => e.largest)) / 2 ** 20).toFixed(0)} MB (goal 1536)`,
      );
  }
} finally {
  await browser.close();
  harness.kill();
  rmSync(home, { recursive: true, force: true });
}
