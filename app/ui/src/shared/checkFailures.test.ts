import { describe, expect, it } from "vitest";
import {
  checkFailuresView,
  failureLineText,
  failureReason,
  toolNotInstalled,
  unavailableLineText,
  unreadableRecords,
} from "./checkFailures";
import type { CheckFailureRecord } from "../bridge/commands/scan";

const record = (
  provider: string,
  account: string,
  check: string,
  text: string,
  count: number | null = null,
): CheckFailureRecord => ({ provider, account, check, text, count });

// The texts the back end writes when a local tool cannot be started.
const noGpuTools =
  "could not be checked: GPU probe failed for both nvidia-smi and rocm-smi. nvidia-smi: failed to execute nvidia-smi: No such file or directory (os error 2); rocm-smi: failed to execute rocm-smi: No such file or directory (os error 2)";
const noKubectl =
  "could not be checked: failed to execute kubectl: No such file or directory (os error 2)";

describe("failureReason", () => {
  it("gives the status and the provider's own message, never the body", () => {
    const cases: [string, string, string | null][] = [
      [
        'could not be checked: Linode Auth Failed: Linode API /v4/profile failed (401): {"errors": [{"reason": "Invalid Token"}]}',
        "401 Unauthorized: Invalid Token",
        null,
      ],
      [
        '1 resource(s) could not be checked: 12 stats: Linode API /v4/linode/instances/12/stats failed (403): {"errors":[{"reason":"Your OAuth token is not authorized to use this endpoint."}]}',
        "403 Forbidden: Your OAuth token is not authorized to use this endpoint.",
        null,
      ],
      [
        "2 resource(s) could not be checked: i-1 CPUUtilization: CloudWatch GetMetricData failed (403): AccessDenied: User: arn:aws:iam::123456789012:user/scan is not authorized to perform: cloudwatch:GetMetricData; i-2 CPUUtilization: CloudWatch GetMetricData failed (403): AccessDenied: again",
        // The caller's ARN is left out: the permission says what it may not do.
        "403 Forbidden: AccessDenied: Not authorized to perform: cloudwatch:GetMetricData",
        "cloudwatch:GetMetricData",
      ],
      // As the back end writes a refused CloudWatch figure: its own lead-in goes.
      [
        "4 resource(s) could not be checked: vol-1 VolumeReadOps, VolumeWriteOps: service error: CloudWatch GetMetricStatistics: AccessDenied: User: arn:aws:iam::123456789012:user/veydrin-scan is not authorized to perform: cloudwatch:GetMetricStatistics because no identity-based policy allows the cloudwatch:GetMetricStatistics action (HTTP 403); vol-2 VolumeReadOps: service error: CloudWatch GetMetricStatistics: AccessDenied: again (HTTP 403)",
        "403 Forbidden: AccessDenied: Not authorized to perform: cloudwatch:GetMetricStatistics because no identity-based policy allows the cloudwatch:GetMetricStatistics action",
        "cloudwatch:GetMetricStatistics",
      ],
      // A long message is cut after a whole word, never inside a name.
      [
        `could not be checked: Example API /v1/things failed (400): ${"word ".repeat(30)}arn:example:very-long-resource-name-that-must-stay-whole and more`,
        `400 Bad Request: ${"word ".repeat(30).trim()}...`,
        null,
      ],
      [
        "could not be checked: Azure API /subscriptions/s/providers/Microsoft.Compute/disks failed (403): AuthorizationFailed: The client 'c' does not have authorization to perform action 'Microsoft.Compute/disks/read' over scope '/subscriptions/s'",
        "403 Forbidden: AuthorizationFailed: The client 'c' does not have authorization to perform action 'Microsoft.Compute/disks/read' over scope '/subscriptions/s'",
        "Microsoft.Compute/disks/read",
      ],
      [
        'could not be checked: GCP API /compute/v1/projects/p/aggregated/disks failed (403): {"error":{"code":403,"message":"Required \'compute.disks.list\' permission for \'projects/p\'","status":"PERMISSION_DENIED"}}',
        "403 Forbidden: Required 'compute.disks.list' permission for 'projects/p'",
        "compute.disks.list",
      ],
      // A body cut short still gives its message.
      [
        'could not be checked: DigitalOcean API /v2/droplets failed (401): {"id":"Unauthorized","message":"Unable to authenticate you","request_id":"abc',
        "401 Unauthorized: Unable to authenticate you",
        null,
      ],
      // A body with no message gives the status alone.
      [
        "could not be checked: Hetzner API /v1/servers failed (500): <html><body>oops</body></html>",
        "500 Internal Server Error",
        null,
      ],
      [
        "could not be checked: S3 ListObjectVersions: HTTP 403 AccessDenied",
        "403 Forbidden: AccessDenied",
        null,
      ],
      [
        "could not be checked: STS GetCallerIdentity: InvalidClientTokenId: The security token included in the request is invalid. (HTTP 403)",
        "403 Forbidden: STS GetCallerIdentity: InvalidClientTokenId: The security token included in the request is invalid.",
        null,
      ],
      [
        "could not be checked: Credential validation timed out after 5s",
        "Credential validation timed out after 5s",
        null,
      ],
    ];
    for (const [text, reason, permission] of cases) {
      const read = failureReason(text);
      expect(read.text, text).toBe(reason);
      expect(read.permission, text).toBe(permission);
    }
  });

  it("takes the record's status where the text names none", () => {
    const read = failureReason("could not be checked: DigitalOcean Auth Failed", 401);
    expect(read.text).toBe("401 Unauthorized: DigitalOcean Auth Failed");
    expect(read.refused).toBe(true);
    // Without the member (an older record) the text is all there is.
    expect(failureReason("could not be checked: DigitalOcean Auth Failed").text).toBe(
      "DigitalOcean Auth Failed",
    );
  });
});

describe("toolNotInstalled", () => {
  it("holds only when every tool of a local inspection is missing", () => {
    const cases: [CheckFailureRecord, boolean][] = [
      [record("ai-runtime", "local", "gpu_runtime", noGpuTools), true],
      [record("kubernetes", "auto", "k8s_native", noKubectl), true],
      // One tool there but failing: a failure like any other.
      [
        record(
          "ai-runtime",
          "local",
          "gpu_runtime",
          "could not be checked: GPU probe failed for both nvidia-smi and rocm-smi. nvidia-smi: nvidia-smi probe failed: NVIDIA-SMI has failed; rocm-smi: failed to execute rocm-smi: No such file or directory (os error 2)",
        ),
        false,
      ],
      [
        record(
          "kubernetes",
          "prod",
          "k8s_native",
          "could not be checked: kubectl get nodes timed out after 30 seconds",
        ),
        false,
      ],
      [
        record(
          "kubernetes",
          "auto",
          "k8s_native",
          "could not be checked: failed to execute kubectl: Permission denied (os error 13)",
        ),
        false,
      ],
      // A cloud check is never a missing local tool.
      [record("aws", "dev", "gpu_runtime", noGpuTools), false],
    ];
    for (const [failure, expected] of cases)
      expect(toolNotInstalled(failure), failure.text).toBe(expected);
  });
});

describe("checkFailuresView", () => {
  it("makes a refused login one line for the account, and counts it apart", () => {
    const refused = record(
      "linode",
      "prod",
      "credentials",
      'could not be checked: Linode Auth Failed: Linode API /v4/profile failed (401): {"errors":[{"reason":"Invalid Token"}]}',
    );
    const view = checkFailuresView([refused]);
    expect(view.headline).toBe("1 account could not be read");
    expect(view.why).toBe("login refused: 401 Unauthorized: Invalid Token");
    expect(view.unreadAccounts).toBe(1);
    expect(view.lines.map((line) => failureLineText(line))).toEqual([
      "Linode · prod: login refused: 401 Unauthorized: Invalid Token. Credentials were rejected by the provider. Verify access key and secret.",
    ]);
  });

  it("adds no hint to a text that already says what to check", () => {
    const aws = {
      ...record(
        "aws",
        "prod",
        "credentials",
        "could not be checked: AWS connection failed. Stage: provider_auth | Reason: invalid_access_key | Proxy: none / - | Credentials were rejected by the provider. Verify access key and secret.",
      ),
      status: 403,
    };
    const [line] = checkFailuresView([aws]).lines;
    expect(line.hint).toBeNull();
    expect(failureLineText(line).match(/Credentials were rejected/g)).toHaveLength(1);
  });

  it("says what to check after a refused login, by the record's status", () => {
    const view = checkFailuresView([
      {
        ...record(
          "digitalocean",
          "do-prod",
          "credentials",
          "could not be checked: DigitalOcean Auth Failed",
        ),
        status: 401,
      },
      {
        ...record(
          "digitalocean",
          "do-ro",
          "credentials",
          "could not be checked: DigitalOcean Auth Failed",
        ),
        status: 403,
      },
    ]);
    expect(view.headline).toBe("2 accounts could not be read");
    expect(view.lines.map((line) => failureLineText(line))).toEqual([
      "DigitalOcean · do-prod: login refused: 401 Unauthorized: DigitalOcean Auth Failed. Credentials were rejected by the provider. Verify access key and secret.",
      "DigitalOcean · do-ro: login refused: 403 Forbidden: DigitalOcean Auth Failed. Credentials are valid but missing required permissions for this API call.",
    ]);
  });

  it("keeps refused checks as lines: only a record of the whole account says it was not read", () => {
    const text = (path: string) =>
      `could not be checked: Linode API ${path} failed (401): {"errors":[{"reason":"Your OAuth token is not authorized to use this endpoint."}]}`;
    const view = checkFailuresView([
      record("linode", "prod", "lin_nodebal_unused", text("/v4/nodebalancers")),
      record("linode", "prod", "lin_oversized", text("/v4/linode/instances/1/stats")),
    ]);
    expect(view.lines.map((line) => line.kind)).toEqual(["check", "check"]);
    expect(view.unreadAccounts).toBe(0);
    expect(view.headline).toBe("Some resources could not be checked");
  });

  it("names the check by its title, the account by its name, and adds up resources", () => {
    const titles = new Map([["aws", new Map([["aws_ec2_idle", "Idle EC2 Instances"]])]]);
    const view = checkFailuresView(
      [
        record(
          "aws",
          "dev",
          "aws_ec2_idle",
          "2 resource(s) could not be checked: i-1 CPUUtilization: CloudWatch GetMetricData failed (403): AccessDenied: User: u is not authorized to perform: cloudwatch:GetMetricData",
          2,
        ),
        record(
          "digitalocean",
          "生产账户",
          "credentials",
          "could not be checked: connection refused",
        ),
      ],
      titles,
    );
    expect(view.headline).toBe("1 account could not be read and 2 resources could not be checked");
    expect(view.lines.map((line) => failureLineText(line))).toEqual([
      "DigitalOcean · 生产账户: connection refused",
      "AWS · dev · Idle EC2 Instances: 2 resources not checked: 403 Forbidden: AccessDenied: User: u is not authorized to perform: cloudwatch:GetMetricData (needs cloudwatch:GetMetricData)",
    ]);
  });

  it("sets a missing local tool apart, so it raises no headline", () => {
    const view = checkFailuresView([
      record("ai-runtime", "local", "gpu_runtime", noGpuTools),
      record("kubernetes", "auto", "k8s_native", noKubectl),
    ]);
    expect(view.headline).toBeNull();
    expect(view.lines).toEqual([]);
    expect(view.unavailable.map((line) => unavailableLineText(line))).toEqual([
      "AI Runtime · this machine · GPU devices: not available on this machine",
      "Kubernetes · active context · Cluster resources: not available on this machine",
    ]);
  });

  it("never reads records it could not load as a complete scan", () => {
    const view = checkFailuresView([unreadableRecords("IPC timed out")]);
    expect(view.headline).toBe("Some resources could not be checked");
    expect(view.lines.map((line) => failureLineText(line))).toEqual([
      "what this scan could not check is unknown: its records could not be read (IPC timed out)",
    ]);
  });

  it("has nothing to say without records", () => {
    expect(checkFailuresView([])).toEqual({
      lines: [],
      unavailable: [],
      unreadAccounts: 0,
      headline: null,
      why: null,
    });
  });
});
