// Filtering and ordering 10,000 findings the way the scan results screen does on every change,
// beside a plain Array.filter over the same list (run: npx vitest bench --run).
import { bench, describe } from "vitest";
import { noFilters, reviewOrder, visibleFindings } from "./findings";
import type { EnrichedFinding } from "../../bridge/commands/scan";

const priorities = ["urgent", "high", "medium", "low", undefined];
const findings: EnrichedFinding[] = Array.from({ length: 10_000 }, (_, i) => ({
  id: `vol-${(i * 7919) % 10_000}`,
  provider: ["AWS", "Azure", "GCP", "DigitalOcean"][i % 4],
  region: "us-east-1",
  resource_type: i % 3 ? "EBS Volume" : "EC2 Instance",
  details: `Unattached volume number ${i} in a quiet account`,
  estimated_monthly_cost: (i % 97) + 0.5,
  action_type: i % 2 ? "DELETE" : "RIGHTSIZE",
  account_id: `acc-${i % 20}`,
  review_priority: priorities[i % 5],
  confidence_level: ["high", "medium", "low"][i % 3],
}));
const governance = { lifecycle: new Map(), owners: [] };
const filters = { ...noFilters, search: "volume", provider: "aws", deleteOnly: true };

describe("10,000 findings", () => {
  bench("plain Array.filter", () => {
    findings.filter((f) => f.details!.toLowerCase().includes("volume"));
  });
  bench("screen filters and review order", () => {
    reviewOrder(visibleFindings(findings, filters, governance));
  });
  bench("screen filters, no filter set, review order", () => {
    reviewOrder(visibleFindings(findings, noFilters, governance));
  });
});
