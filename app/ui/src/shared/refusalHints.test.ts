import { describe, expect, it } from "vitest";
import { backEndContract } from "../testing/backEndContracts";
import { loginHint, providerAuthRows } from "./refusalHints";

// The back end's rows, when ctest has written them before this suite.
const rows = backEndContract<unknown[]>("provider-auth-rows.json");

describe.skipIf(!rows)("the refusal hints against the back end's table", () => {
  it("are its rows, in its order", () => {
    expect(providerAuthRows).toEqual(rows);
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
