import { afterEach, describe, expect, it } from "vitest";
import {
  getEnrichedScanRows,
  type EnrichedFinding,
  type ExplanationTexts,
} from "../../bridge/commands/scan";
import { setBridge } from "../../bridge/ipc";
import { withExplanations } from "./explanations";

afterEach(() => setBridge(null));

// A back end that answers the two row commands from a list of whole records and counts the ids
// asked for.
function fakeBackEnd(records: Record<string, unknown>[]) {
  const asked: string[][] = [];
  setBridge({
    async invoke(command, args) {
      if (command === "get_enriched_scan_rows") {
        const keys = ["id", "provider", "estimated_monthly_cost", "account_id", "owner_assigned"];
        return { keys, rows: records.map((record) => keys.map((key) => record[key])) };
      }
      if (command === "get_finding_explanations") {
        const ids = args.ids as string[];
        asked.push(ids);
        return records.filter((record) => ids.includes(record.id as string)).map(texts);
      }
      throw `unexpected ${command}`;
    },
    listen: () => () => {},
    appVersion: async () => "test",
  });
  return asked;
}

const texts = (record: Record<string, unknown>): ExplanationTexts => ({
  id: record.id as string,
  detection_reason: `why ${record.id}`,
  evidence_summary: `evidence ${record.id}`,
  action_caution: `caution ${record.id}`,
  estimation_rationale: `estimate ${record.id}`,
});

const records = ["a", "b", "c"].map((id, i) => ({
  id,
  provider: "AWS",
  estimated_monthly_cost: i + 0.5,
  account_id: i === 1 ? null : `acc-${i}`,
  owner_assigned: i === 2,
}));

describe("rows without explanations", () => {
  it("reads the rows' table back into one record per finding", async () => {
    fakeBackEnd(records);
    expect(await getEnrichedScanRows()).toEqual(records);
  });

  it("completes an export's scope, asking only for the texts not yet known", async () => {
    const asked = fakeBackEnd(records);
    const rows = (await getEnrichedScanRows()) as EnrichedFinding[];
    const known = new Map([["b", texts(records[1])]]);
    const scope = [rows[2], rows[1], rows[0], rows[2]];
    const whole = await withExplanations(scope, known);
    expect(asked).toEqual([["c", "a"]]);
    expect(whole.map((f) => [f.id, f.detection_reason, f.estimation_rationale])).toEqual([
      ["c", "why c", "estimate c"],
      ["b", "why b", "estimate b"],
      ["a", "why a", "estimate a"],
      ["c", "why c", "estimate c"],
    ]);
    expect(whole[1]).toMatchObject({ account_id: null, owner_assigned: false });

    await withExplanations([rows[1]], known);
    expect(asked).toHaveLength(1);
  });
});
