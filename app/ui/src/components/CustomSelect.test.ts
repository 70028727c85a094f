import { describe, expect, it } from "vitest";
import { filterOptions } from "./CustomSelect";

const options = [
  { value: "aws", label: "AWS" },
  { value: "gcp", label: "Google Cloud (GCP)" },
  { value: "eu-west-1", label: "Ireland" },
];

describe("drop-down search", () => {
  it.each([
    ["", ["aws", "gcp", "eu-west-1"]],
    ["   ", ["aws", "gcp", "eu-west-1"]],
    [" google ", ["gcp"]],
    ["GCP", ["gcp"]],
    ["west", ["eu-west-1"]], // the value counts too
    ["ireland eu", ["eu-west-1"]], // label and value joined by a space
    ["azure", []],
  ])("%j shows %j", (search, values) => {
    expect(filterOptions(options, search).map((option) => option.value)).toEqual(values);
  });
});
