import tailwindcss from "@tailwindcss/vite";
import { defineConfig } from "vitest/config";

// The build folder comes from CMake (VEYDRIN_UI_OUT_DIR) so that the source tree stays clean.
const outDir = process.env.VEYDRIN_UI_OUT_DIR ?? "dist";

// The UI framework loads at start; the charting library and the PDF writer with its table
// extension are lazy chunks, loaded only when a chart or a PDF is drawn.
function manualChunks(id: string) {
  // The module preloader serves every lazy import; left alone, Rollup may put it in a lazy chunk
  // and so make that chunk load at start.
  if (id.includes("vite/preload-helper")) return "framework";
  if (/node_modules\/preact\//.test(id)) return "framework";
  if (/node_modules\/(chart\.js|@kurkle)\//.test(id)) return "charts";
  if (/node_modules\/(jspdf|jspdf-autotable)\//.test(id)) return "pdf-export";
  return undefined;
}

export default defineConfig({
  base: "./",
  plugins: [tailwindcss()],
  esbuild: { jsx: "automatic", jsxImportSource: "preact" },
  // The export worker loads its own copy of the PDF writer on demand (a worker shares no
  // chunk with the page), which needs module chunks; it is as lazy as the page's.
  worker: { format: "es", rollupOptions: { output: { manualChunks } } },
  build: {
    outDir,
    emptyOutDir: true,
    target: "es2022",
    // The program embeds every file; inline data URLs would only duplicate bytes.
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 1024,
    rollupOptions: {
      output: {
        manualChunks,
      },
    },
  },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    environment: "node",
    // A loaded build machine (two cores running the C++ tests beside this) can take seconds for
    // the PDF and chart cases; the default 5 s would fail them for load, not for a fault.
    testTimeout: 60_000,
  },
});
