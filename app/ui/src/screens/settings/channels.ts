// Notification channels as the sections show and edit them.
import {
  ALL_CHANNELS,
  DIRECT,
  GLOBAL,
  normalizeChannelChoices,
  normalizeProxyChoice,
} from "./model";
import { formatProxyUrl } from "./proxyUrl";
import type { NotificationChannel } from "../../bridge/commands/notifications";
import type { ProxyProfile } from "../../bridge/commands/proxies";

export const NOTIFICATION_METHODS = [
  { value: "slack", label: "Slack Webhook" },
  { value: "telegram", label: "Telegram Bot" },
  { value: "whatsapp", label: "WhatsApp (Meta API)" },
  { value: "email", label: "Email Report" },
  { value: "webhook", label: "Generic Webhook" },
] as const;

const methodNames: readonly string[] = NOTIFICATION_METHODS.map((m) => m.value);

export function normalizeNotificationMethod(method: string | null | undefined): string {
  const text = String(method ?? "")
    .trim()
    .toLowerCase();
  return methodNames.includes(text) ? text : "webhook";
}

export function normalizeTriggerMode(mode: string | null | undefined): string {
  const text = String(mode ?? "")
    .trim()
    .toLowerCase();
  return text === "waste_only" || text === "waste_found" ? "waste_only" : "scan_complete";
}

export const triggerLabel = (mode: string | null | undefined) =>
  normalizeTriggerMode(mode) === "waste_only" ? "Only When Waste Found" : "Scan Complete";

export function thresholdLabel(channel: Pick<NotificationChannel, "min_savings" | "min_findings">) {
  const parts: string[] = [];
  const savings = channel.min_savings;
  if (typeof savings === "number" && Number.isFinite(savings) && savings > 0) {
    parts.push(`Savings >= ${savings.toFixed(2)}`);
  }
  const findings = channel.min_findings;
  if (typeof findings === "number" && Number.isFinite(findings) && findings > 0) {
    parts.push(`Findings >= ${Math.trunc(findings)}`);
  }
  return parts.length ? parts.join(" | ") : "No thresholds";
}

export const proxyProfileLabel = (profile: ProxyProfile) =>
  `${profile.name} (${formatProxyUrl(
    {
      protocol: profile.protocol,
      host: profile.host,
      port: String(profile.port),
      username: "",
      password: "",
    },
    false,
  )})`;

export function proxySelectionLabel(choice: unknown, proxies: ProxyProfile[]): string {
  const normalized = normalizeProxyChoice(choice);
  if (normalized === GLOBAL) return "Default Proxy Policy";
  if (normalized === DIRECT) return "No Proxy (Direct)";
  const profile = proxies.find((p) => p.id === normalized);
  return profile ? proxyProfileLabel(profile) : "Default Proxy Policy";
}

/** Which channels an account's findings go to, in words. */
export function accountChannelLabel(
  entry: unknown,
  channels: Pick<NotificationChannel, "id" | "name" | "method">[],
): string {
  const choices = normalizeChannelChoices(entry);
  if (choices.includes(ALL_CHANNELS)) return "All Active Channels";
  const names = choices.flatMap((id) => {
    const channel = channels.find((c) => c.id === id);
    return channel ? [`${channel.name} (${normalizeNotificationMethod(channel.method)})`] : [];
  });
  if (names.length === 0) return "All Active Channels";
  if (names.length <= 2) return names.join(", ");
  return `${names.slice(0, 2).join(", ")} +${names.length - 2} more`;
}

export function parseEmailRecipients(text: string): string[] {
  const out: string[] = [];
  const seen = new Set<string>();
  for (const piece of text.split(/[,;\r\n]+/)) {
    const address = piece.trim();
    if (!address || /\s/.test(address)) continue;
    const parts = address.split("@");
    if (parts.length !== 2 || !parts[0]) continue;
    const domain = parts[1];
    const dotted = [...domain].some((c, i) => c === "." && i > 0 && i < domain.length - 1);
    if (!dotted) continue;
    const lower = address.toLowerCase();
    if (seen.has(lower)) continue;
    seen.add(lower);
    out.push(address);
  }
  return out;
}

export function classifyNotificationTestError(text: string): string {
  const cleaned = text.replace(/^\s*error:\s*/i, "").trim();
  const lower = cleaned.toLowerCase();
  const has = (...words: string[]) => words.some((w) => lower.includes(w));
  if (!cleaned)
    return "Unknown notification error. Please verify channel credentials and network connectivity.";
  if (has("timed out", "timeout"))
    return "Request timed out. Please verify network connectivity and retry.";
  if (has("dns", "lookup", "name or service not known", "could not resolve"))
    return "Unable to resolve the endpoint hostname. Check the URL, DNS, and proxy settings.";
  if (has("connection refused"))
    return "Connection refused by the endpoint. Verify the URL, port, and firewall policy.";
  if (has("invalid url", "relative url"))
    return "Invalid endpoint URL format. Please provide a full HTTPS URL.";
  if (has("http 401", "unauthorized"))
    return "Authentication failed (HTTP 401). Verify tokens, bot keys, or webhook credentials.";
  if (has("http 403", "forbidden"))
    return "Permission denied (HTTP 403). Check channel permissions and token scopes.";
  if (has("http 404")) return "Endpoint not found (HTTP 404). Verify the webhook or API URL.";
  if (has("http 429")) return "Rate limit exceeded (HTTP 429). Retry after a short delay.";
  if (has("http 5")) return "Remote service is temporarily unavailable. Please retry later.";
  // eslint-disable-next-line no-control-regex
  if (/[^\x00-\x7f]/.test(cleaned))
    return "The provider returned a non-English error response. Verify channel credentials, destination settings, and network connectivity.";
  return cleaned;
}

export function sanitizeSavingsThreshold(text: string): string {
  if (text === "") return "";
  const number = Number(text);
  if (!Number.isFinite(number)) return "";
  return number < 0 ? "0" : text;
}

export function sanitizeFindingsThreshold(text: string): string {
  if (text === "") return "";
  const number = Number(text);
  if (!Number.isFinite(number)) return "";
  return number < 0 ? "0" : String(Math.trunc(number));
}

export interface ChannelForm {
  id: string;
  name: string;
  method: string;
  url: string;
  token: string;
  chat_id: string;
  phone_id: string;
  to_phone: string;
  email_to: string;
  is_active: boolean;
  proxy: string;
  trigger_mode: string;
  min_savings: string;
  min_findings: string;
}

export const emptyChannelForm = (): ChannelForm => ({
  id: "",
  name: "",
  method: "slack",
  url: "",
  token: "",
  chat_id: "",
  phone_id: "",
  to_phone: "",
  email_to: "",
  is_active: true,
  proxy: DIRECT,
  trigger_mode: "scan_complete",
  min_savings: "",
  min_findings: "",
});

export function channelFormOf(channel: NotificationChannel): ChannelForm {
  let config: Record<string, unknown> = {};
  try {
    const parsed = JSON.parse(channel.config || "{}");
    if (parsed && typeof parsed === "object" && !Array.isArray(parsed)) config = parsed;
  } catch {
    config = {};
  }
  const text = (key: string) => (typeof config[key] === "string" ? (config[key] as string) : "");
  const recipients = Array.isArray(config.email_to)
    ? config.email_to.map(String).join(", ")
    : typeof config.email_to === "string"
      ? config.email_to
      : text("email");
  const positive = (n: unknown) => typeof n === "number" && Number.isFinite(n) && n > 0;
  return {
    id: channel.id,
    name: channel.name,
    method: normalizeNotificationMethod(channel.method),
    url: text("url"),
    token: text("token"),
    // Stored by older versions and by API callers as a number: shown as its digits.
    chat_id:
      typeof config.chat_id === "number" && Number.isInteger(config.chat_id)
        ? String(config.chat_id)
        : text("chat_id"),
    phone_id: text("phone_id"),
    to_phone: text("to_phone"),
    email_to: recipients,
    is_active: channel.is_active,
    proxy: normalizeProxyChoice(channel.proxy_profile_id || config.proxy_profile_id),
    trigger_mode: normalizeTriggerMode(channel.trigger_mode),
    min_savings: positive(channel.min_savings) ? String(channel.min_savings) : "",
    min_findings: positive(channel.min_findings) ? String(Math.trunc(channel.min_findings!)) : "",
  };
}

export function validateNotificationChannel(form: ChannelForm): string | null {
  const blank = (text: string) => !text.trim();
  if (blank(form.name)) return "Name is required";
  const method = normalizeNotificationMethod(form.method);
  if (method === "telegram") {
    if (blank(form.token) || blank(form.chat_id)) return "Telegram requires Bot Token and Chat ID";
  } else if (method === "whatsapp") {
    if (blank(form.token) || blank(form.phone_id) || blank(form.to_phone))
      return "WhatsApp requires Access Token, Phone Number ID, and To Phone Number";
  } else if (method === "email") {
    if (parseEmailRecipients(form.email_to).length === 0)
      return "Email channel requires at least one valid recipient.";
  } else if (blank(form.url)) {
    return "Webhook URL is required";
  }
  if (normalizeTriggerMode(form.trigger_mode) === "waste_only") {
    if (form.min_savings.trim()) {
      const n = Number(form.min_savings);
      if (!Number.isFinite(n) || n < 0)
        return "Min savings threshold must be a non-negative number.";
    }
    if (form.min_findings.trim()) {
      const n = Number(form.min_findings);
      if (!Number.isFinite(n) || n < 0 || !Number.isInteger(n))
        return "Min findings threshold must be a non-negative integer.";
    }
  }
  return null;
}

function newChannelId(): string {
  return typeof crypto !== "undefined" && typeof crypto.randomUUID === "function"
    ? crypto.randomUUID()
    : `notif_${Date.now()}`;
}

export function buildNotificationChannel(form: ChannelForm): NotificationChannel {
  const trigger = normalizeTriggerMode(form.trigger_mode);
  const threshold = (text: string, integer: boolean) => {
    if (trigger !== "waste_only" || !text.trim()) return null;
    const n = Number(text);
    if (!Number.isFinite(n) || n <= 0) return null;
    return integer ? Math.trunc(n) : n;
  };
  const proxy = normalizeProxyChoice(form.proxy);
  return {
    id: form.id || newChannelId(),
    name: form.name,
    method: normalizeNotificationMethod(form.method),
    config: JSON.stringify({
      url: form.url,
      token: form.token,
      chat_id: form.chat_id,
      phone_id: form.phone_id,
      to_phone: form.to_phone,
      email_to: form.email_to,
    }),
    is_active: form.is_active,
    proxy_profile_id: proxy === GLOBAL ? null : proxy,
    trigger_mode: trigger,
    min_savings: threshold(form.min_savings, false),
    min_findings: threshold(form.min_findings, true),
  };
}
