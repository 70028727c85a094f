// Writes the shell's first render (the dashboard before its figures) into the built index.html's
// #root, so that the window draws it as soon as the style sheet is in; the start script then takes
// those elements over. Rendered under jsdom by the same modules the start script runs. The start
// script's tag becomes a preload of it, which the page's own script runs once that first frame is
// out (at once where the page's copy is not used).
//   node scripts/prerender-first-screen.mjs <the built UI's folder>
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { JSDOM } from "jsdom";
import { createServer } from "vite";

// A window at least as wide as the shell's advisory width, as the page's own check requires.
const WINDOW_WIDTH = 1280;
const WINDOW_HEIGHT = 800;

const uiDir = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const indexPath = join(
  resolve(process.argv[2] ?? process.env.VEYDRIN_UI_OUT_DIR ?? "dist"),
  "index.html",
);
const page = readFileSync(indexPath, "utf8");
const emptyRoot = '<div id="root"></div>';
if (page.split(emptyRoot).length !== 2) throw new Error(`${indexPath}: no single empty #root`);
const startTags = [...page.matchAll(/<script type="module" crossorigin src="([^"]+)"><\/script>/g)];
if (startTags.length !== 1) throw new Error(`${indexPath}: no single start script`);
const [startTag, startSource] = startTags[0];

// The window the start script sees on a first start: the dark theme, nothing stored.
const dom = new JSDOM(
  '<!doctype html><html class="dark"><body><div id="root"></div></body></html>',
  {
    url: "http://localhost/",
    pretendToBeVisual: true,
  },
);
const { window } = dom;
Object.defineProperty(window, "innerWidth", { value: WINDOW_WIDTH });
Object.defineProperty(window, "innerHeight", { value: WINDOW_HEIGHT });
globalThis.window = window;
for (const key of Object.getOwnPropertyNames(window)) {
  if (!(key in globalThis)) globalThis[key] = window[key];
}

const server = await createServer({
  root: uiDir,
  logLevel: "error",
  appType: "custom",
  server: { middlewareMode: true, hmr: false, watch: null },
  optimizeDeps: { noDiscovery: true, include: [] },
});
try {
  const { firstScreenMarkup } = await server.ssrLoadModule("/src/firstScreen.tsx");
  const markup = await firstScreenMarkup(window.document.getElementById("root"));
  if (!markup.includes('data-screen="Dashboard"'))
    throw new Error("the first render holds no dashboard");
  writeFileSync(
    indexPath,
    page
      // Replaced by functions: the markup's "$" figures are no replacement patterns.
      .replace(
        startTag,
        () => `<link rel="modulepreload" crossorigin href="${startSource}" data-start-script>`,
      )
      .replace(emptyRoot, () => `<div id="root">${markup}</div>`),
  );
} finally {
  await server.close();
  window.close();
}
