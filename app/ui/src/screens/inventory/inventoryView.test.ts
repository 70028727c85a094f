import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import type { InventoryFilter } from "../../bridge/commands/inventory";
import { cloudProviderOptions } from "../../shared/cloudProviders";
import {
  accountConcentration,
  detailRowKey,
  detailRows,
  providerRows,
  sumWaste,
  type InventoryFinding,
  type InventoryMetric,
} from "./inventory";

// The monitor rows, findings, slices and answers that the back end's inventory view is checked
// against as well (tests/app/store_commands/inventory_view_test.cpp): both must give these
// answers.
const fixture = JSON.parse(
  readFileSync(resolve(__dirname, "../../../../../tests/ui/inventory_view_fixture.json"), "utf8"),
) as {
  providers: unknown;
  metrics: InventoryMetric[];
  findings: InventoryFinding[];
  expected: { providers: unknown };
  queries: {
    name: string;
    filter: InventoryFilter;
    expected: { keys: string[]; waste: number; accounts: unknown };
  }[];
};
const providers = providerRows(fixture.metrics, fixture.findings);

describe("the inventory's rules over the shared fixture", () => {
  it("resolves providers with the page's list and figures each provider", () => {
    // The back end resolves provider texts with the list the page passes it.
    expect(fixture.providers).toEqual(cloudProviderOptions);
    expect(providers).toEqual(fixture.expected.providers);
  });

  it.each(fixture.queries.map((query) => [query.name, query] as const))("%s", (_, query) => {
    const rows = detailRows(
      fixture.findings,
      providers.map((row) => row.providerKey),
      query.filter,
    );
    expect(rows.map((row, index) => detailRowKey(row, index))).toEqual(query.expected.keys);
    expect(sumWaste(rows)).toBe(query.expected.waste);
    expect(accountConcentration(rows).map(({ rows: _rows, ...card }) => card)).toEqual(
      query.expected.accounts,
    );
  });
});
