export interface EmissionProfile {
  key: string;
  pattern: RegExp;
  kgPerUsdMonth: number;
}

// "word" keywords are bounded by non-word characters (or the text's ends) on both sides,
// "ending" keywords on the right only; the rest match anywhere, also inside longer words.
const boundary = "[\\p{L}\\p{N}_]";
const word = (keyword: string) => `(?<!${boundary})${keyword}(?!${boundary})`;
const ending = (keyword: string) => `${keyword}(?!${boundary})`;
const anyOf = (...alternatives: string[]) => new RegExp(alternatives.join("|"), "u");

export const emissionProfiles: readonly EmissionProfile[] = [
  {
    key: "gpu_compute",
    pattern: anyOf(word("gpu"), "machine learning", ending("ml"), ending("ai")),
    kgPerUsdMonth: 0.9,
  },
  {
    key: "database",
    pattern: anyOf(
      word("rds"),
      "database",
      word("sql"),
      "postgres",
      "mysql",
      "redis",
      "cache",
      "warehouse",
    ),
    kgPerUsdMonth: 0.68,
  },
  {
    key: "compute",
    pattern: anyOf(
      word("vm"),
      "instance",
      "compute",
      "container",
      "cluster",
      "node",
      "kubernetes",
      "pod",
      "server",
    ),
    kgPerUsdMonth: 0.54,
  },
  {
    key: "storage",
    pattern: anyOf(
      "volume",
      "disk",
      "storage",
      "snapshot",
      "bucket",
      word("s3"),
      "blob",
      "filesystem",
      "file system",
    ),
    kgPerUsdMonth: 0.22,
  },
  {
    key: "network",
    pattern: anyOf(word("ip"), "nat", "gateway", "balancer", "network", "egress", "bandwidth"),
    kgPerUsdMonth: 0.3,
  },
  {
    key: "serverless",
    pattern: anyOf("lambda", "function", "serverless", "app service"),
    kgPerUsdMonth: 0.26,
  },
];

export const DEFAULT_EMISSION_FACTOR = 0.4;

export const actionImpactMultipliers: Readonly<Record<string, number>> = {
  DELETE: 1,
  RIGHTSIZE: 0.65,
  ARCHIVE: 0.55,
  STOP: 0.8,
  PAUSE: 0.8,
};

export const DEFAULT_ACTION_MULTIPLIER = 0.7;

export const ESG_METHODOLOGY_TEXT =
  "Estimated CO2e uses weighted factors by resource type (compute/storage/network/database) and recommendation action impact.";
export const ESG_DISCLAIMER_TEXT =
  "ESG values are planning estimates, not audited emissions. Use them for trend tracking and decision support.";

export interface Co2eFinding {
  provider?: string | null;
  resource_type?: string | null;
  details?: string | null;
  action_type?: string | null;
  estimated_monthly_cost?: number | null;
}

export interface FindingCo2e {
  monthlyCo2eKg: number;
  annualCo2eKg: number;
  emissionFactorKgPerUsd: number;
  actionMultiplier: number;
  profile: string;
}

export function estimateFindingCo2e(finding: Co2eFinding): FindingCo2e {
  const raw = finding.estimated_monthly_cost;
  const cost = typeof raw === "number" && Number.isFinite(raw) && raw > 0 ? raw : 0;
  const text = [finding.provider ?? "", finding.resource_type ?? "", finding.details ?? ""]
    .join(" ")
    .toLowerCase();
  const profile = emissionProfiles.find((candidate) => candidate.pattern.test(text));
  const factor = profile?.kgPerUsdMonth ?? DEFAULT_EMISSION_FACTOR;
  const action = String(finding.action_type ?? "").toUpperCase();
  const multiplier = Object.hasOwn(actionImpactMultipliers, action)
    ? actionImpactMultipliers[action]
    : DEFAULT_ACTION_MULTIPLIER;
  const monthly = cost * factor * multiplier;
  return {
    monthlyCo2eKg: monthly,
    annualCo2eKg: monthly * 12,
    emissionFactorKgPerUsd: factor,
    actionMultiplier: multiplier,
    profile: profile?.key ?? "default",
  };
}

export function summarizeFindingsCo2e(findings: readonly Co2eFinding[]) {
  const totalMonthlyCo2eKg = findings.reduce(
    (sum, finding) => sum + estimateFindingCo2e(finding).monthlyCo2eKg,
    0,
  );
  return {
    totalMonthlyCo2eKg,
    totalAnnualCo2eKg: totalMonthlyCo2eKg * 12,
    resourceCount: findings.length,
  };
}

export function formatCo2eKg(value: number, digits = 1): string {
  return `${value.toFixed(digits)} kg CO2e`;
}

export function formatCo2eTonnes(value: number, digits = 2): string {
  return `${(value / 1000).toFixed(digits)} t CO2e`;
}
