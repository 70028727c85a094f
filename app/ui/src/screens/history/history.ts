// The scan history's figures: reading a stored run, its comparison with the next older run, the
// providers whose waste moved most, and the coverage report of checks per provider.
import { toolNotInstalled } from "../../shared/checkFailures";
import { cloudProviderOptions, resolveProviderKey } from "../../shared/cloudProviders";
import type { CheckFailureRecord, ScanHistoryItem } from "../../bridge/commands/scan";

export interface HistoryFinding {
  id: string;
  provider?: string | null;
  region?: string | null;
  resource_type?: string | null;
  details?: string | null;
  estimated_monthly_cost?: number | null;
  action_type?: string | null;
}

export interface ParsedRun {
  item: ScanHistoryItem;
  findings: HistoryFinding[];
  accounts: string[];
}

function parseJson(text: string | null | undefined): unknown {
  if (!text) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export function parseRun(item: ScanHistoryItem): ParsedRun {
  const results = parseJson(item.results_json);
  const meta = parseJson(item.scan_meta);
  const scanned =
    meta && typeof meta === "object" && !Array.isArray(meta)
      ? (meta as { scanned_accounts?: unknown }).scanned_accounts
      : undefined;
  return {
    item,
    findings: Array.isArray(results)
      ? results.filter((f): f is HistoryFinding => !!f && typeof f === "object")
      : [],
    accounts: Array.isArray(scanned) ? scanned.map((entry) => String(entry)) : [],
  };
}

/** A scan time in milliseconds: values of at least 10^12 in magnitude are already milliseconds. */
export const scanTimeMs = (scannedAt: number) =>
  Math.abs(scannedAt) >= 1e12 ? scannedAt : scannedAt * 1000;

const two = (value: number) => String(value).padStart(2, "0");
const validDate = (scannedAt: number) => {
  const date = new Date(scanTimeMs(Number(scannedAt)));
  return Number.isNaN(date.getTime()) ? null : date;
};

/** Local "YYYY-MM-DD HH:MM", "-" when not a valid time. */
export function formatRunTime(scannedAt: number): string {
  const d = validDate(scannedAt);
  if (!d) return "-";
  return `${runDate(scannedAt)} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

/** Local "YYYY-MM-DD" of the scan (the audit report's file-name date), "unknown-date" when invalid. */
export function runDate(scannedAt: number): string {
  const d = validDate(scannedAt);
  if (!d) return "unknown-date";
  return `${String(d.getFullYear()).padStart(4, "0")}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

export interface RunDeltas {
  waste: number;
  findings: number;
  accounts: number;
}

export function runDeltas(run: ParsedRun, prior: ParsedRun | null): RunDeltas | null {
  if (!prior) return null;
  return {
    waste: run.item.total_waste - prior.item.total_waste,
    findings: run.item.resource_count - prior.item.resource_count,
    accounts: run.accounts.length - prior.accounts.length,
  };
}

const cost = (finding: HistoryFinding) => {
  const value = finding.estimated_monthly_cost;
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
};

export interface ProviderShift {
  provider: string;
  current: number;
  prior: number;
  delta: number;
}

/** The four providers whose summed cost moved most against the prior run. */
export function providerShift(
  findings: readonly HistoryFinding[],
  prior: readonly HistoryFinding[] | null,
): ProviderShift[] {
  if (!prior) return [];
  const sums = new Map<string, { current: number; prior: number }>();
  const add = (list: readonly HistoryFinding[], side: "current" | "prior") => {
    for (const finding of list) {
      const name = finding.provider || "Unknown";
      const entry = sums.get(name) ?? { current: 0, prior: 0 };
      entry[side] += cost(finding);
      sums.set(name, entry);
    }
  };
  add(findings, "current");
  add(prior, "prior");
  return [...sums]
    .map(([provider, { current, prior }]) => ({ provider, current, prior, delta: current - prior }))
    .filter((entry) => entry.current !== 0 || entry.prior !== 0)
    .sort((a, b) => Math.abs(b.delta) - Math.abs(a.delta))
    .slice(0, 4);
}

export interface ProviderIdentity {
  key: string;
  display: string;
}

export function providerIdentity(text: string | null | undefined): ProviderIdentity {
  let name = String(text ?? "");
  const open = name.indexOf("(");
  if (open >= 0 && name.trimEnd().endsWith(")")) name = name.slice(0, open);
  name = name.trim();
  if (!name) return { key: "unknown", display: "Unknown Provider" };
  const resolved = resolveProviderKey(name);
  const known = cloudProviderOptions.find((option) => option.value === resolved);
  if (known) return { key: known.value, display: known.label };
  const key = name.toLowerCase().replace(/[^a-z0-9]/g, "") || "unknown";
  const display = name
    .replace(/[_-]/g, " ")
    .split(" ")
    .map((word) => (word ? word[0].toUpperCase() + word.slice(1).toLowerCase() : word))
    .join(" ");
  return { key, display };
}

const keywordFamilies: readonly [readonly string[], readonly string[]][] = [
  [
    [
      "instance",
      "vm",
      "server",
      "host",
      "vps",
      "droplet",
      "compute",
      "cvm",
      "ecs",
      "bcc",
      "linode",
      "node",
    ],
    [
      "instance",
      "vm",
      "server",
      "host",
      "vps",
      "droplet",
      "compute",
      "cvm",
      "ecs",
      "bcc",
      "linode",
    ],
  ],
  [
    ["disk", "volume", "ebs", "evs", "cbs", "cds", "block", "boot"],
    ["disk", "volume", "ebs", "evs", "cbs", "cds", "block", "boot"],
  ],
  [
    ["ip", "eip", "fip", "floating", "elastic", "public"],
    ["ip", "eip", "floating ip", "elastic ip", "public ip", "reserved ip"],
  ],
  [
    ["snapshot", "ami"],
    ["snapshot", "ami", "image"],
  ],
  [
    ["lb", "balancer", "slb", "clb", "elb", "blb", "nodebalancer", "gateway", "nat"],
    ["balancer", "slb", "clb", "elb", "blb", "nodebalancer", "gateway", "nat"],
  ],
  [
    ["rds", "db", "sql", "database", "redis", "cdb", "postgres", "mysql"],
    ["rds", "db", "database", "sql", "redis", "cdb", "postgres", "mysql"],
  ],
  [
    ["bucket", "object", "oss", "bos", "obs", "tos", "oos", "cos", "s3", "r2"],
    ["bucket", "object", "oss", "bos", "obs", "tos", "oos", "cos", "s3", "r2", "storage"],
  ],
  ...["multipart", "version", "lifecycle", "log", "dns", "worker", "tunnel", "page"].map(
    (word) => [[word], [word]] as [string[], string[]],
  ),
];

/** The keywords of a check: every family whose trigger occurs (as a substring) in its id and name. */
export function ruleKeywords(id: string, name: string): string[] {
  const text = `${id} ${name}`.toLowerCase();
  const keywords: string[] = [];
  for (const [triggers, words] of keywordFamilies) {
    if (triggers.some((trigger) => text.includes(trigger))) keywords.push(...words);
  }
  return keywords;
}

/** The providers of a run: account entries first, then findings; a later identity replaces one. */
export function coverageProviders(
  findings: readonly HistoryFinding[],
  accounts: readonly string[],
): ProviderIdentity[] {
  const byKey = new Map<string, ProviderIdentity>();
  for (const text of [...accounts, ...findings.map((f) => f.provider ?? "")]) {
    const identity = providerIdentity(text);
    byKey.set(identity.key, identity);
  }
  const catalogue = (key: string) => cloudProviderOptions.findIndex((o) => o.value === key);
  return [...byKey.values()].sort((a, b) => {
    const [ia, ib] = [catalogue(a.key), catalogue(b.key)];
    if (ia >= 0 && ib >= 0) return ia - ib;
    if (ia >= 0) return -1;
    if (ib >= 0) return 1;
    return a.display.localeCompare(b.display);
  });
}

export interface Check {
  id: string;
  name: string;
}

export type CoverageRow = [provider: string, check: string, status: string];

const fallbackChecks: readonly Check[] = [
  { id: "fallback_compute", name: "Compute Resources" },
  { id: "fallback_storage", name: "Storage Resources" },
  { id: "fallback_network", name: "Network Resources" },
  { id: "fallback_database", name: "Database Resources" },
];

/** The status of a check that found nothing but did not run in full: it is not clean. */
export const notCheckedStatus = "Not checked";
/** The status of a local inspection whose tool is not installed. */
export const notAvailableStatus = "Not available on this machine";

// What a provider's failure records leave unchecked: the checks they name, or every check when
// one names the account as a whole or a check that is not in the list.
function uncheckedOf(
  checks: readonly Check[],
  failures: readonly CheckFailureRecord[],
): (check: Check) => string | null {
  const failing = failures.filter((record) => !toolNotInstalled(record));
  const ids = new Set(checks.map((check) => check.id));
  const wholly = failing.some((record) => !ids.has(record.check));
  const named = new Set(failing.map((record) => record.check));
  const unavailable = failures.length > failing.length;
  return (check) =>
    wholly || named.has(check.id) ? notCheckedStatus : unavailable ? notAvailableStatus : null;
}

/**
 * One provider's coverage rows from its checks (none when its rules could not be read). A check
 * the run's failure records say did not run in full is "Not checked" whatever its count; the
 * count of the others follows the findings' keywords.
 */
export function providerCoverage(
  provider: ProviderIdentity,
  checks: readonly Check[],
  findings: readonly HistoryFinding[],
  failures: readonly CheckFailureRecord[] = [],
): CoverageRow[] {
  const own = findings.filter((f) => providerIdentity(f.provider).key === provider.key);
  let used = checks.filter((check) => check.id.trim() && check.name.trim());
  if (used.length === 0) {
    const types = [...new Set(own.map((f) => f.resource_type).filter((t): t is string => !!t))];
    used = types.length
      ? types.map((type) => ({ id: `fallback_type::${type}`, name: type }))
      : [...fallbackChecks];
  }
  const unchecked = uncheckedOf(
    used,
    failures.filter((record) => providerIdentity(record.provider).key === provider.key),
  );
  return used.map((check) => {
    let count = 0;
    if (own.length > 0) {
      if (check.id.startsWith("fallback_type::")) {
        const type = check.id.slice("fallback_type::".length);
        count = own.filter((f) => f.resource_type === type).length;
      } else {
        const keywords = ruleKeywords(check.id, check.name);
        count = keywords.length
          ? own.filter((f) => {
              const text = `${f.resource_type ?? ""} ${f.details ?? ""}`.toLowerCase();
              return keywords.some((keyword) => text.includes(keyword));
            }).length
          : own.length;
      }
    }
    // A check the records say did not run in full is not checked, whatever its findings'
    // keywords match: those may be another check's findings.
    const status = unchecked(check);
    return [
      provider.display,
      check.name,
      status === notCheckedStatus ? status : count > 0 ? `${count} issues` : (status ?? "Clean"),
    ];
  });
}

/** Builds the coverage rows, asking for every provider's checks at once. */
export async function coverageRows(
  findings: readonly HistoryFinding[],
  accounts: readonly string[],
  checksOf: (providerKey: string) => Promise<Check[]>,
  failures: readonly CheckFailureRecord[] = [],
): Promise<CoverageRow[]> {
  const providers = coverageProviders(findings, accounts);
  const checks = await Promise.all(
    providers.map((provider) =>
      checksOf(provider.key).catch((error) => {
        console.warn(`Failed to read the checks of ${provider.key}:`, error);
        return [] as Check[];
      }),
    ),
  );
  return providers.flatMap((provider, i) =>
    providerCoverage(provider, checks[i], findings, failures),
  );
}

/** A status counts as failing when it holds the word "issue(s)" and does not start with "0". */
export const statusFails = (status: string) =>
  /\bissues?\b/i.test(status) && !/^0\b/.test(status.trim());

/** A status of a check that did not run in full, or could not run on this machine. */
export const statusUnchecked = (status: string) =>
  status === notCheckedStatus || status === notAvailableStatus;

export const signedMoney = (value: number, format: (usd: number) => string) =>
  value > 0 ? `+${format(value)}` : format(value);
export const signedNumber = (value: number) => (value > 0 ? `+${value}` : String(value));
