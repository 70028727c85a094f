// Starting ui-harness for the browser suites and the benchmarks, with a HOME of its own, and
// the options of Debian's Chromium that drives the pages.
import { spawn } from "node:child_process";
import { join } from "node:path";
import { createInterface } from "node:readline";

// The harness keeps its data where the program would: in HOME and the XDG folders.
export function harnessEnvironment(home, extra) {
  return {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_DATA_HOME: join(home, ".local/share"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_STATE_HOME: join(home, ".local/state"),
    XDG_DOWNLOAD_DIR: join(home, "Downloads"),
    ...extra,
  };
}

/** Starts ui-harness on a free port; resolves with the process and its address. */
export function startHarness(program, args, env) {
  const child = spawn(program, ["--port", "0", ...args], {
    env,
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

/** Headless Chromium without a sandbox, the GPU, background traffic or first-run pages. */
export const chromiumOptions = {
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
};
