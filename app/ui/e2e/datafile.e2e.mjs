// A data file that cannot be opened: the window says so, why and where, in place of the
// dashboard, and the file stays byte for byte as it was.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { shoot, waitForShell } from "./helpers.mjs";

// Where the program keeps its data file in a HOME of its own (XDG_DATA_HOME).
const dataFileOf = (home) => join(home, ".local/share/com.vey-drin.app/vdn_pro.db");
const damaged = Buffer.alloc(8192, "x");

export async function prepare({ home }) {
  const path = dataFileOf(home);
  mkdirSync(join(path, ".."), { recursive: true, mode: 0o700 });
  writeFileSync(path, damaged, { mode: 0o600 });
  return { context: { dataFile: path } };
}

export const tests = [
  [
    "a damaged data file is named with its reason and place, never replaced",
    async ({ page, url, outDir, dataFile, allowConsoleErrors }) => {
      // The screens that load before the status is known read the file too, and fail.
      allowConsoleErrors(/file is not a database/);
      await page.goto(url);
      await waitForShell(page);
      const problem = page.getByTestId("data-file-problem");
      await problem.waitFor();
      assert.equal(
        await problem.getByRole("heading", { level: 1 }).textContent(),
        "The data file cannot be opened",
      );
      assert.equal(
        await page.getByTestId("data-file-reason").textContent(),
        "error returned from database: (code: 26) file is not a database",
      );
      assert.equal(await page.getByTestId("data-file-path").textContent(), dataFile);
      assert.equal(await page.locator("[data-screen]").count(), 0, "no dashboard is shown");
      await shoot(page, outDir, "data-file-problem");
      assert.ok(readFileSync(dataFile).equals(damaged), "the file is kept as it was");
    },
  ],
];
