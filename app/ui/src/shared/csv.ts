// The one CSV writer of the web UI. Files start with the byte-order mark so spreadsheet programs
// read them as UTF-8, lines end with a line feed, and cells that hold text from a cloud or a user
// are guarded: a spreadsheet runs a cell whose first character other than a space, tab, carriage
// return or line feed is "=", "+", "-" or "@", or their full-width forms "＝", "＋", "－" and "＠",
// as a formula (as it does one that begins with a tab or carriage return), so such text gets a
// leading "'" and shows as text.

export const CSV_BOM = "\uFEFF";

export type CsvValue = string | number | boolean | null | undefined;

const FORMULA_START = /^(?:[\t\r]|[ \t\r\n]*[=+\-@\uFF1D\uFF0B\uFF0D\uFF20])/;
const NEEDS_QUOTES = /[",\n\r]/;

/**
 * One cell: missing values empty, numbers and booleans as they are, text guarded against formulas;
 * quoted with inner quotes doubled when it holds a double quote, a comma, a line feed or a
 * carriage return.
 */
export function csvCell(value: CsvValue): string {
  if (value === null || value === undefined) return "";
  let text = String(value);
  if (typeof value === "string" && FORMULA_START.test(text)) text = `'${text}`;
  return NEEDS_QUOTES.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** One line of cells joined with commas (no line feed). */
export function csvRow(cells: readonly CsvValue[]): string {
  return cells.map(csvCell).join(",");
}

/** A whole file: the byte-order mark, then every row followed by a line feed. */
export function csvTable(rows: readonly (readonly CsvValue[])[]): string {
  return CSV_BOM + rows.map((row) => csvRow(row) + "\n").join("");
}

/** A whole file whose lines are joined with line feeds, without one after the last line. */
export function csvLines(rows: readonly (readonly CsvValue[])[]): string {
  return CSV_BOM + rows.map(csvRow).join("\n");
}
