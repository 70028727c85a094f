import { describe, expect, it } from "vitest";
import { CSV_BOM, csvCell, csvLines, csvRow, csvTable } from "./csv";

describe("csvCell", () => {
  it.each([
    [null, ""],
    [undefined, ""],
    ["", ""],
    ["plain", "plain"],
    [12.5, "12.5"],
    [-3, "-3"], // numbers stay numbers
    [true, "true"],
    ['say "hi"', '"say ""hi"""'],
    ["a,b", '"a,b"'],
    ["line\nbreak", '"line\nbreak"'],
    ["bare\rreturn", '"bare\rreturn"'], // a lone CR ends a row in some readers: quoted too
    ["=SUM(A1:A2)", "'=SUM(A1:A2)"],
    ["+1", "'+1"],
    ["-1", "'-1"], // text that looks like a number is still text from outside
    ["@cmd", "'@cmd"],
    ["\t=1", "'\t=1"],
    ["\r=1", '"\'\r=1"'],
    ['=HYPERLINK("x","y")', `"'=HYPERLINK(""x"",""y"")"`],
    ["a=b", "a=b"],
    ["日本語 €", "日本語 €"],
    // Blanks before the sign do not hide it, nor do the full-width signs.
    ["\n=1+1", '"\'\n=1+1"'],
    ["  @SUM(1)", "'  @SUM(1)"],
    [" \t\r\n-5", '"\' \t\r\n-5"'],
    ["＝1+1", "'＝1+1"],
    [" ＋1", "' ＋1"],
    ["－1", "'－1"],
    ["＠x", "'＠x"],
    ["   ", "   "],
    [" vol-1", " vol-1"],
  ])("%j becomes %j", (value, expected) => {
    expect(csvCell(value)).toBe(expected);
  });
});

describe("rows and files", () => {
  it("joins cells with commas and lines with line feeds after the byte-order mark", () => {
    expect(csvRow(["a", 1, null, "x,y"])).toBe('a,1,,"x,y"');
    expect(csvTable([["Provider", "Cost"], ["AWS", 4.5], []])).toBe(
      `${CSV_BOM}Provider,Cost\nAWS,4.5\n\n`,
    );
    expect(csvTable([])).toBe(CSV_BOM);
    expect(csvLines([["a", "b"], [], ["=1"]])).toBe(`${CSV_BOM}a,b\n\n'=1`);
  });
});
