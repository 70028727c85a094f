// @vitest-environment jsdom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, expect, it } from "vitest";
import { RunFindings } from "./RunFindings";
import type { CheckFailureRecord } from "../../bridge/commands/scan";

const root = document.body.appendChild(document.createElement("div"));
afterEach(() => render(null, root));

const show = (failures: CheckFailureRecord[]) =>
  act(() => render(<RunFindings findings={[]} format={String} failures={failures} />, root));

const refused: CheckFailureRecord = {
  provider: "linode",
  account: "prod",
  check: "credentials",
  text: 'could not be checked: Linode API /v4/linode/instances failed (401): {"errors":[{"reason":"Invalid Token"}]}',
  count: null,
};
const noGpuTools: CheckFailureRecord = {
  provider: "ai-runtime",
  account: "local",
  check: "gpu_runtime",
  text: "could not be checked: GPU probe failed for both nvidia-smi and rocm-smi. nvidia-smi: failed to execute nvidia-smi: No such file or directory (os error 2); rocm-smi: failed to execute rocm-smi: No such file or directory (os error 2)",
  count: null,
};

it("calls a run without findings clean only when nothing was left unchecked", () => {
  const cleanText =
    "Identified WasteClean Bill of HealthNo wasted resources were identified in this scan.";
  for (const failures of [[], [noGpuTools]]) {
    show(failures);
    expect(root.textContent).toBe(cleanText);
  }
  show([refused, noGpuTools]);
  expect(root.textContent).toBe(
    "Identified Waste1 account could not be readNo wasted resources were found among the resources that could be checked.",
  );
});
