// @vitest-environment jsdom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { CheckFailuresSummary } from "./CheckFailuresSummary";
import type { CheckFailureRecord } from "../bridge/commands/scan";

let root: HTMLElement;
beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
});
afterEach(() => {
  render(null, root);
  root.remove();
});

const record = (check: string, count: number | null, text: string): CheckFailureRecord => ({
  provider: "aws",
  account: "dev",
  check,
  text,
  count,
});
const show = (failures: CheckFailureRecord[]) =>
  act(() => render(<CheckFailuresSummary failures={failures} />, root));
const summary = () => root.querySelector("[data-testid=check-failures-summary]")?.textContent;

describe("CheckFailuresSummary", () => {
  it("sums the known counts, and says only 'some' when a count is unknown", () => {
    const cases: [CheckFailureRecord[], string][] = [
      [
        [record("aws_ec2_idle", 1, "1 resource(s) could not be checked: x")],
        "1 resource could not be checked",
      ],
      [
        [record("aws_ec2_idle", 2, "a"), record("aws_rds_idle", 10, "b")],
        "12 resources could not be checked",
      ],
      [
        [
          record("aws_ec2_idle", 2, "a"),
          record("aws_eip_unused", null, "could not be checked: denied"),
        ],
        "Some resources could not be checked",
      ],
    ];
    for (const [failures, expected] of cases) {
      show(failures);
      expect(summary()).toBe(expected);
    }
  });

  it("shows nothing without records", () => {
    show([]);
    expect(root.innerHTML).toBe("");
  });

  it("lists each record's provider label, account, check and reason on demand", () => {
    show([
      record("aws_ec2_idle", 1, "1 resource(s) could not be checked: i-1 CPUUtilization: denied"),
      record("aws_eip_unused", null, "could not be checked: timed out"),
    ]);
    const toggle = root.querySelector("button")!;
    expect(toggle.getAttribute("aria-expanded")).toBe("false");
    expect(root.querySelector("[data-testid=check-failures-list]")).toBeNull();

    act(() => toggle.click());
    const items = [...root.querySelectorAll("li")].map((li) => li.textContent);
    expect(items).toEqual([
      "AWS · dev · aws_ec2_idle: 1 resource not checked: i-1 CPUUtilization: denied",
      "AWS · dev · aws_eip_unused: timed out",
    ]);
    expect(toggle.textContent).toBe("Hide details");

    act(() => toggle.click());
    expect(root.querySelector("[data-testid=check-failures-list]")).toBeNull();
  });
});
