// The findings of a large account, for the browser tests and the results benchmark at scale:
// four providers, five resource types, four actions and forty accounts, in a fixed pattern.
// Finding i names its account "acct-{i % 40}" in its details (stored findings keep no account
// fields), so a search for one account leaves a fortieth; accounts whose number is a multiple of
// 4 hold only DELETE findings.
const types = ["EBS Volume", "EC2 Instance", "EBS Snapshot", "Elastic IP", "Managed Disk"];
const actions = ["DELETE", "RIGHTSIZE", "ARCHIVE", "DELETE"];
const providers = ["AWS", "Azure", "GCP", "AWS"];
const regions = ["us-east-1", "eu-west-1", "ap-south-1"];

export const largeAccountFindings = (count) =>
  Array.from({ length: count }, (_, i) => ({
    id: `res-${String(i).padStart(6, "0")}-${(i * 7919) % 100_003}`,
    provider: providers[i % providers.length],
    region: regions[i % regions.length],
    resource_type: types[i % types.length],
    details: `Idle for ${i % 90} days in acct-${i % 40}, last attached to host ${i % 997}`,
    estimated_monthly_cost: ((i * 37) % 500) + 0.25,
    action_type: actions[i % actions.length],
  }));

/** Replaces the stored findings through the harness's IPC, as a page of its own origin would. */
export async function storeFindings(url, findings) {
  const answer = await fetch(`${url}/ipc/replace_scan_results`, {
    method: "POST",
    headers: { "content-type": "application/json", origin: url },
    body: JSON.stringify({ resources: findings }),
  });
  if (!answer.ok) throw new Error(`replace_scan_results: ${answer.status} ${await answer.text()}`);
}
