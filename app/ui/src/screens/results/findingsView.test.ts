import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import type { EnrichedFinding } from "../../bridge/commands/scan";
import type { LifecycleRecord, OwnerRecord } from "../../bridge/commands/governance";
import { cloudProviderOptions } from "../../shared/cloudProviders";
import { findingKey, reviewOrder, visibleFindings, type FindingFilters } from "./findings";
import { sliceFigures } from "./sliceFigures";

// The findings, filters and answers that the back end's paged results are checked against as
// well (tests/app/store_commands/findings_view_test.cpp): both must give these answers.
const fixture = JSON.parse(
  readFileSync(resolve(__dirname, "../../../../../tests/ui/findings_view_fixture.json"), "utf8"),
) as {
  findings: EnrichedFinding[];
  governance: { lifecycle: LifecycleRecord[]; owners: OwnerRecord[] };
  order: string[];
  figures: unknown;
  queries: {
    name: string;
    filters: FindingFilters & { providerNames: string[] };
    expected: { keys: string[]; figures: unknown };
  }[];
};
const governance = {
  lifecycle: new Map(fixture.governance.lifecycle.map((record) => [record.resource_id, record])),
  owners: fixture.governance.owners,
};
const ordered = reviewOrder(fixture.findings);

describe("the screen's rules over the shared findings fixture", () => {
  it("orders and figures the whole list", () => {
    expect(ordered.map(findingKey)).toEqual(fixture.order);
    expect(sliceFigures(fixture.findings)).toEqual(fixture.figures);
  });

  it.each(fixture.queries.map((query) => [query.name, query] as const))("%s", (_, query) => {
    // The back end matches a provider filter by the names of its row in the page's list.
    const row = cloudProviderOptions.find((option) => option.value === query.filters.provider);
    expect(query.filters.providerNames).toEqual(row ? [row.value, row.label] : []);
    const visible = visibleFindings(ordered, query.filters, governance);
    expect(visible.map(findingKey)).toEqual(query.expected.keys);
    expect(sliceFigures(visible)).toEqual(query.expected.figures);
  });
});
