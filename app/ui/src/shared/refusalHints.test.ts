import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { loginHint, providerAuthRows } from "./refusalHints";

// The back end's rows as ctest writes them before this suite (tests/ui/CMakeLists.txt); a bare
// `npm test` has no such file, and the comparison is skipped.
const contracts = process.env.VEYDRIN_UI_CONTRACTS_DIR;
const rowsFile = contracts ? join(contracts, "provider-auth-rows.json") : "";
const haveRows = rowsFile !== "" && existsSync(rowsFile);

describe.skipIf(!haveRows)("the refusal hints against the back end's table", () => {
  it("are its rows, in its order", () => {
    expect(providerAuthRows).toEqual(JSON.parse(readFileSync(rowsFile, "utf8")));
  });
});

describe("loginHint", () => {
  it("takes the row the text names, else reads the status", () => {
    const rejected = "Credentials were rejected by the provider. Verify access key and secret.";
    const missing = "Credentials are valid but missing required permissions for this API call.";
    const cases: [string, number | null, string][] = [
      ["DigitalOcean Auth Failed", 401, rejected],
      ["DigitalOcean Auth Failed", 403, missing],
      ["DigitalOcean Auth Failed", null, rejected],
      ["SignatureDoesNotMatch: ...", 403, providerAuthRows[1].hint],
      ["ExpiredToken: the token has expired", 400, providerAuthRows[2].hint],
      ["User: u is Not Authorized to perform: ec2:DescribeRegions", 401, missing],
    ];
    for (const [text, status, hint] of cases) expect(loginHint(text, status), text).toBe(hint);
  });
});
