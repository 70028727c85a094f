import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

// What the back end writes for these tests before ctest runs them (tests/ui/write_ui_contracts.cpp,
// into VEYDRIN_UI_CONTRACTS_DIR). A bare `npm test` has no such folder: a comparison with the
// back end is then skipped, never passed on a guess.
const folder = process.env.VEYDRIN_UI_CONTRACTS_DIR;

/** The parsed file of the folder, or undefined when there is none. */
export function backEndContract<T>(file: string): T | undefined {
  if (!folder) return undefined;
  const path = join(folder, file);
  return existsSync(path) ? (JSON.parse(readFileSync(path, "utf8")) as T) : undefined;
}

/** The sizes of the fixed lists (tests/support/product_figures.h) that the page's own lists have. */
export interface Figures {
  provider_keys: number;
  navigation_entries: number;
}

export const figures = backEndContract<Figures>("figures.json");
