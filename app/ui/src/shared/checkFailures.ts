// How the window reads the records a scan keeps of checks that could not judge everything: a
// record that only says a local tool is not installed is set apart, an account that could not
// be read at all is one line, and each line says what a person would: the provider, the
// account, the check, the status with the provider's own message, and the permission asked for.
// The stored records stay as they are; this is only how they are shown.
import type { CheckFailureRecord } from "../bridge/commands/scan";
import { cloudProviderOptions, resolveProviderKey } from "./cloudProviders";
import { loginHint, saysWhatToCheck } from "./refusalHints";

/** Check titles per provider key, then per check id (the rule catalogue's names). */
export type CheckTitles = ReadonlyMap<string, ReadonlyMap<string, string>>;

/** One line of the summary: an account that could not be read, or one check that failed. */
export interface FailureLine {
  kind: "account" | "check";
  provider: string;
  account: string;
  /** The check's title; null on an account's line. */
  check: string | null;
  /** Resources the check could not judge, when it knows. */
  count: number | null;
  /** A refused login (an account's line) or a refusal of the provider (a check's line). */
  refused: boolean;
  /** The status and the provider's own message, or the failure's own short text. */
  reason: string;
  status: string | null;
  /** The permission the provider's refusal names, if it names one. */
  permission: string | null;
  /** What to check, for a refused login: the connectivity table's hint. */
  hint: string | null;
}

export interface CheckFailuresView {
  /** Lines of the records that make the scan incomplete, accounts first in record order. */
  lines: FailureLine[];
  /** Local inspections whose tool is not installed on this machine. */
  unavailable: FailureLine[];
  /** Accounts that could not be read at all. */
  unreadAccounts: number;
  /** How many resources could not be checked; null when nothing was left unchecked. */
  headline: string | null;
  /** Why, in a few words. */
  why: string | null;
}

// The local inspections, their checks and the tools they start.
const localChecks: Record<string, { provider: string; title: string; tools: string[] }> = {
  gpu_runtime: { provider: "AI Runtime", title: "GPU devices", tools: ["nvidia-smi", "rocm-smi"] },
  k8s_native: { provider: "Kubernetes", title: "Cluster resources", tools: ["kubectl"] },
};
const localProviders: Record<string, string> = {
  "ai-runtime": "AI Runtime",
  kubernetes: "Kubernetes",
};
// Records of a step before any check: the account as a whole could not be read.
const accountChecks = new Set(["credentials", "scanner"]);

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/**
 * Whether a local inspection failed only because its tool is not installed: every tool it
 * tries could not be started for want of the program (ENOENT, "not found").
 */
export function toolNotInstalled(record: CheckFailureRecord): boolean {
  const local = localChecks[record.check];
  if (!local || !(record.provider in localProviders)) return false;
  return local.tools.every((tool) =>
    new RegExp(
      `failed to execute ${escapeRegExp(tool)}: (?:No such file or directory|[^;]*\\bnot found)`,
    ).test(record.text),
  );
}

const reasonPhrases: Record<number, string> = {
  400: "Bad Request",
  401: "Unauthorized",
  403: "Forbidden",
  404: "Not Found",
  405: "Method Not Allowed",
  408: "Request Timeout",
  409: "Conflict",
  410: "Gone",
  429: "Too Many Requests",
  500: "Internal Server Error",
  501: "Not Implemented",
  502: "Bad Gateway",
  503: "Service Unavailable",
  504: "Gateway Timeout",
};

// Where the texts of the back end put an answer's status: "failed (403)", "HTTP 403",
// "(status 403)", "status code: 403".
const statusPatterns = [
  /\bfailed \((\d{3})\)/,
  /\bHTTP (\d{3})\b/,
  /\bstatus(?: code)?:? (\d{3})\b/i,
  /\((\d{3})\)/,
];

// How providers name the permission a refusal is about.
const permissionPatterns = [
  /not authorized to perform:? ([A-Za-z0-9-]+:[A-Za-z0-9*]+)/i,
  /authorization to perform action '([^']+)'/i,
  /Permission '([^']+)' denied/i,
  /Required '([^']+)' permission/i,
  /\bmissing (?:the )?(?:required )?(?:permission|scope|privilege)s?:? '?"?([\w.:/*-]+)/i,
  /\brequires? (?:the )?(?:permission|scope|privilege)s? '?"?([\w.:/*-]+)/i,
  /\bpermission ['"]([\w.:/*-]+)['"]/i,
];

// A refused login in the words of the back end and of the providers.
const loginRefusal =
  /\b(?:unauthori[sz]ed|authentication failed|not authenticated|invalid (?:token|credentials|api[ _-]?key|access key|signature)|AuthFailure|InvalidClientTokenId|SignatureDoesNotMatch|UnrecognizedClientException|invalid_client|invalid_grant|ExpiredToken)\b/i;

// The members that hold a provider's own message, in the order they are looked for.
const messageKeys = [
  "message",
  "Message",
  "error_description",
  "reason",
  "detail",
  "error_message",
  "errorMessage",
  "title",
  "msg",
  "error",
  "code",
  "Code",
];

function messageIn(value: unknown, depth = 0): string | null {
  if (depth > 4 || value === null || typeof value !== "object") return null;
  if (Array.isArray(value)) {
    for (const item of value) {
      const found = messageIn(item, depth + 1);
      if (found) return found;
    }
    return null;
  }
  const object = value as Record<string, unknown>;
  for (const key of messageKeys) {
    const member = object[key];
    if (typeof member === "string" && member.trim()) return member.trim();
  }
  for (const member of Object.values(object)) {
    const found = messageIn(member, depth + 1);
    if (found) return found;
  }
  return null;
}

// The provider's message in an answer body quoted in a text: the body read as JSON, else (a cut
// body) its first message member, else an XML error's Message.
function bodyMessage(body: string): string | null {
  const start = body.search(/[[{]/);
  if (start >= 0) {
    try {
      const found = messageIn(JSON.parse(body.slice(start)));
      if (found) return found;
    } catch {
      // A body cut short: look for its members one by one.
    }
    for (const key of messageKeys) {
      const match = new RegExp(`"${key}"\\s*:\\s*"((?:[^"\\\\]|\\\\.)*)"`).exec(body);
      if (match?.[1].trim()) {
        try {
          return JSON.parse(`"${match[1]}"`).trim();
        } catch {
          return match[1].trim();
        }
      }
    }
  }
  const xml = /<Message>([^<]+)<\/Message>/.exec(body);
  return xml ? xml[1].trim() : null;
}

// At most `limit` characters, cut at a word's end so that no name, address or ARN is cut inside.
const shorten = (text: string, limit = 180) => {
  const flat = text.replace(/\s+/g, " ").trim();
  if (flat.length <= limit) return flat;
  const cut = flat.slice(0, limit + 1);
  const space = cut.lastIndexOf(" ");
  return `${(space > 0 ? cut.slice(0, space) : cut.slice(0, limit)).replace(/[\s,;:.]+$/, "")}...`;
};

// The words the back end puts before a provider's own message: the kind of failure and the
// service and operation it asked ("service error: CloudWatch GetMetricStatistics: "), led by the
// resource and figure asked for ("vol-1 VolumeReadOps: ").
const rawLead = /^.*?\bservice error: (?:[A-Z][\w-]* [A-Z]\w*: )?/;
// AWS names the caller by its full ARN before what it may not do; the permission says enough.
const awsPrincipal = /\bUser: arn:\S+ is not authorized\b/g;

function tidyMessage(message: string): string {
  return message.replace(rawLead, "").replace(awsPrincipal, "Not authorized").trim();
}

export interface FailureReason {
  status: string | null;
  message: string | null;
  permission: string | null;
  refused: boolean;
  /** The status and message joined, or the failure's own text without any answer body. */
  text: string;
}

/**
 * The reason a record gives, as a person would say it: status and message, never a raw body or
 * the back end's own lead-in. `answerStatus` is the record's status, when it keeps one: some
 * texts do not name it ("DigitalOcean Auth Failed"), and then the text is the message.
 */
export function failureReason(stored: string, answerStatus?: number | null): FailureReason {
  const text = stored
    .replace(/^\s*(?:\d+ resource\(s\) )?could not be checked:\s*/, "")
    .replace(/^Credential validation failed:\s*/i, "");
  // Only the first of several resources' reasons ("...; i-2 CPUUtilization: ...").
  const first = text.split("; ")[0];
  let code: number | null = answerStatus ?? null;
  for (const pattern of code === null ? statusPatterns : []) {
    const match = pattern.exec(text);
    if (match) {
      code = Number(match[1]);
      break;
    }
  }
  const status =
    code === null ? null : `${code}${reasonPhrases[code] ? ` ${reasonPhrases[code]}` : ""}`;
  let message = bodyMessage(text);
  if (!message && code !== null) {
    // "... failed (403): Code: the provider's message" with no body.
    // "Service: Code: the provider's message (HTTP 403)", "HTTP 403 AccessDenied".
    const after =
      /\((\d{3})\):\s*(.+)$/.exec(first) ??
      /^(.*?)\s*\(HTTP \d{3}\)/.exec(first) ??
      /\bHTTP \d{3}\b[:\s]*(.*)$/.exec(first);
    const rest = after?.[after.length - 1]?.trim();
    // A body in no shape read above is left out whole.
    if (rest && !/^[[{<]/.test(rest)) message = rest;
    // A status the text does not name: the text is what the failure says.
    else if (!after && answerStatus != null) message = first.split(/\s*[[{<]/)[0].trim() || null;
  }
  if (message) message = tidyMessage(message);
  let permission: string | null = null;
  for (const pattern of permissionPatterns) {
    const match = pattern.exec(stored);
    if (match) {
      permission = match[1];
      break;
    }
  }
  const refused = code === 401 || loginRefusal.test(stored);
  let reasonText: string;
  if (status || message) {
    reasonText = [status, message ? shorten(message, 160) : null].filter(Boolean).join(": ");
  } else {
    // No answer to quote: the failure's own words, any quoted body left out.
    const brace = text.search(/[[{<]/);
    reasonText = shorten(tidyMessage(brace > 0 ? text.slice(0, brace) : text)) || "unknown error";
  }
  return { status, message, permission, refused, text: reasonText.replace(/[\s:]+$/, "") };
}

/** A provider's name as the window shows it, from the key a record carries. */
export function failureProviderLabel(key: string): string {
  if (localProviders[key]) return localProviders[key];
  const resolved = resolveProviderKey(key);
  return cloudProviderOptions.find((option) => option.value === resolved)?.label ?? key;
}

function accountLabel(record: CheckFailureRecord): string {
  if (record.provider === "ai-runtime" && record.account === "local") return "this machine";
  if (record.provider === "kubernetes" && record.account === "auto") return "active context";
  return record.account;
}

function checkTitle(record: CheckFailureRecord, titles: CheckTitles): string {
  if (record.provider in localProviders && localChecks[record.check])
    return localChecks[record.check].title;
  return titles.get(resolveProviderKey(record.provider))?.get(record.check) ?? record.check;
}

// A record that says the whole account (or local inspection) could not be read.
const readsNothing = (record: CheckFailureRecord) =>
  accountChecks.has(record.check) ||
  (record.provider in localProviders && /^\s*could not be checked:/.test(record.text));

function lineOf(
  record: CheckFailureRecord,
  kind: FailureLine["kind"],
  titles: CheckTitles,
): FailureLine {
  const reason = failureReason(record.text, record.status);
  // A login that was answered with 403 was refused too: the key is known but may not read.
  const refused =
    reason.refused || (record.check === "credentials" && !!reason.status?.startsWith("403"));
  const code = reason.status ? Number.parseInt(reason.status, 10) : null;
  return {
    kind,
    provider: failureProviderLabel(record.provider),
    account: accountLabel(record),
    check: kind === "check" ? checkTitle(record, titles) : null,
    count: typeof record.count === "number" && record.count > 0 ? record.count : null,
    refused,
    reason: reason.text,
    status: reason.status,
    permission: reason.permission,
    // A text that already says what to check (the AWS login's classified failure) keeps its own.
    hint:
      kind === "account" && refused && !saysWhatToCheck(record.text)
        ? loginHint(record.text, code)
        : null,
  };
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** The records of a scan as the window shows them. */
export function checkFailuresView(
  records: readonly CheckFailureRecord[],
  titles: CheckTitles = new Map(),
): CheckFailuresView {
  const unavailable = records.filter(toolNotInstalled).map((r) => lineOf(r, "check", titles));
  const failing = records.filter((record) => !toolNotInstalled(record));
  // One group per account, in the order the records name them.
  const groups = new Map<string, CheckFailureRecord[]>();
  for (const record of failing) {
    const key = `${record.provider}\u0000${record.account}`;
    groups.set(key, [...(groups.get(key) ?? []), record]);
  }
  const accounts: FailureLine[] = [];
  const checks: FailureLine[] = [];
  for (const group of groups.values()) {
    // Only a record of the account as a whole says it could not be read: refused checks
    // beside others that answered leave it read in part, each check a line of its own.
    const whole = group.find(readsNothing);
    if (whole) {
      accounts.push(lineOf(whole, "account", titles));
    } else {
      checks.push(...group.map((record) => lineOf(record, "check", titles)));
    }
  }
  const lines = [...accounts, ...checks];
  if (lines.length === 0)
    return { lines, unavailable, unreadAccounts: 0, headline: null, why: null };

  const parts: string[] = [];
  if (accounts.length)
    parts.push(plural(accounts.length, "account", "accounts") + " could not be read");
  if (checks.length) {
    const known = checks.every((line) => line.count !== null);
    const total = checks.reduce((sum, line) => sum + (line.count ?? 0), 0);
    parts.push(
      known
        ? `${plural(total, "resource", "resources")} could not be checked`
        : "some resources could not be checked",
    );
  }
  const headline = parts.join(" and ");
  // A few words for all of them: the hints are in the lines.
  const reasons = [...new Set(lines.map((line) => reasonPhrase(line, false)))];
  const why =
    reasons.slice(0, 2).join("; ") + (reasons.length > 2 ? `; and ${reasons.length - 2} more` : "");
  return {
    lines,
    unavailable,
    unreadAccounts: accounts.length,
    headline: headline[0].toUpperCase() + headline.slice(1),
    why,
  };
}

/**
 * Why one line failed, in a few words, with what to check after a refused login: "login refused:
 * 401 Unauthorized: Invalid Token. Credentials were rejected by the provider. Verify ...".
 */
export function reasonPhrase(line: FailureLine, withHint = true): string {
  const lead = line.kind === "account" && line.refused ? "login refused: " : "";
  const needs = line.permission ? ` (needs ${line.permission})` : "";
  const said = `${lead}${line.reason}${needs}`;
  return withHint && line.hint ? `${said}${/[.!?]$/.test(said) ? "" : "."} ${line.hint}` : said;
}

/** One line as a sentence: "Linode · prod: login refused: 401 Unauthorized: Invalid Token". */
export function failureLineText(line: FailureLine, separator = " · "): string {
  const named = [line.provider, line.account, line.check].filter(Boolean).join(separator);
  const where = named ? `${named}: ` : "";
  if (line.kind === "check" && line.count !== null)
    return `${where}${plural(line.count, "resource", "resources")} not checked: ${reasonPhrase(line)}`;
  return `${where}${reasonPhrase(line)}`;
}

/** A tool-less local inspection: "AI Runtime · this machine · GPU devices: not available ...". */
export function unavailableLineText(line: FailureLine, separator = " · "): string {
  const where = [line.provider, line.account, line.check].filter(Boolean).join(separator);
  return `${where}: not available on this machine`;
}

/** The one record that stands for records that could not be read: the scan is not complete. */
export function unreadableRecords(error: unknown): CheckFailureRecord {
  return {
    provider: "",
    account: "",
    check: "",
    text: `what this scan could not check is unknown: its records could not be read (${String(error)})`,
    count: null,
  };
}

/** The summary line of a scan's failure records (null when nothing was left unchecked). */
export function checkFailuresSummary(failures: readonly CheckFailureRecord[]): string | null {
  return checkFailuresView(failures).headline;
}

/** Beside an account count: "of which 2 could not be read". */
export const unreadAccountsText = (unread: number) => `of which ${unread} could not be read`;
