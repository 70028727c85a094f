// What the settings sections share: the records the screen loads, the account maps, the choice
// normalisers, the load itself and the summary figures.
import {
  listAwsProfiles,
  listCloudProfiles,
  type AwsProfile,
  type CloudAccount,
} from "../../bridge/commands/accounts";
import {
  listNotificationChannels,
  type NotificationChannel,
} from "../../bridge/commands/notifications";
import { listProxyProfiles, type ProxyProfile } from "../../bridge/commands/proxies";
import { getSetting, saveSetting } from "../../bridge/commands/settings";

export type SettingsTab = "clouds" | "notifications" | "proxies" | "network" | "appearance";

export const DIRECT = "__direct__";
export const GLOBAL = "__global__";
export const ALL_CHANNELS = "__all_channels__";

export type ProxyMap = Record<string, string>;
export type ChannelMap = Record<string, string[]>;

/** A stored account map: `readable` is false when its setting could not be read or parsed, or
 * was never read because an earlier load step failed; such a map is never written back. */
export interface AccountMap<T> {
  entries: T;
  readable: boolean;
}

export const PROXY_MAP_KEY = "account_proxy_assignments";
export const CHANNEL_MAP_KEY = "account_notification_assignments";

/** The short pause the save buttons show their spinner for. */
export const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export const awsAccountId = (name: string) => `aws_local:${name}`;

/** The AWS tools' profile files cannot hold such a name: it would open a section of its own. */
export function awsProfileNameProblem(name: string): string | null {
  // eslint-disable-next-line no-control-regex
  return /[\x00-\x1f\x7f[\]]/.test(name)
    ? `AWS profile name "${name.replace(/[\r\n]+/g, " ")}" cannot contain line breaks or brackets.`
    : null;
}

export function normalizeProxyChoice(value: unknown): string {
  const text = typeof value === "string" ? value.trim() : "";
  return text || GLOBAL;
}

/** The choice as commands take it: the default policy is null. */
export const proxyChoiceForCommand = (choice: string): string | null =>
  choice === GLOBAL ? null : choice;

export function normalizeChannelChoices(value: unknown, emptyAsAll = true): string[] {
  const list = Array.isArray(value) ? value : typeof value === "string" ? [value] : [];
  const out: string[] = [];
  for (const item of list) {
    const text = String(item ?? "").trim();
    if (text && !out.includes(text)) out.push(text);
  }
  if (out.includes(ALL_CHANNELS)) return [ALL_CHANNELS];
  if (out.length === 0 && emptyAsAll) return [ALL_CHANNELS];
  return out;
}

function parseObject(text: string | null | undefined): Record<string, unknown> | null | "blank" {
  if (!text || !text.trim()) return "blank";
  try {
    const value = JSON.parse(text);
    return value && typeof value === "object" && !Array.isArray(value) ? value : null;
  } catch {
    return null;
  }
}

export function parseProxyMap(text: string | null | undefined): AccountMap<ProxyMap> {
  const parsed = parseObject(text);
  if (parsed === "blank") return { entries: {}, readable: true };
  if (!parsed) return { entries: {}, readable: false };
  const entries: ProxyMap = {};
  for (const [key, value] of Object.entries(parsed)) {
    if (typeof value === "string") entries[key] = value;
  }
  return { entries, readable: true };
}

export function parseChannelMap(text: string | null | undefined): AccountMap<ChannelMap> {
  const parsed = parseObject(text);
  if (parsed === "blank") return { entries: {}, readable: true };
  if (!parsed) return { entries: {}, readable: false };
  const entries: ChannelMap = {};
  for (const [key, value] of Object.entries(parsed)) {
    if (Array.isArray(value)) {
      entries[key] = value.map((item) => String(item ?? "").trim()).filter(Boolean);
    } else if (typeof value === "string") {
      entries[key] = value.trim() ? [value.trim()] : [ALL_CHANNELS];
    }
  }
  return { entries, readable: true };
}

/** Writes an account map back, unless it could not be read: a save must never replace what it
 * did not understand with an empty map. */
export async function saveAccountMap<T>(key: string, map: AccountMap<T>): Promise<void> {
  if (!map.readable) {
    throw `The setting ${key} could not be read, so it is left unchanged. Reload the screen, or fix the stored value, before changing account routes.`;
  }
  await saveSetting(key, JSON.stringify(map.entries));
}

/** The text of a failure as messages show it. */
export function settingsErrorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error && typeof error === "object") {
    const message = (error as { message?: unknown }).message;
    if (typeof message === "string" && message) return message;
    try {
      const json = JSON.stringify(error);
      if (json && json !== "{}") return json;
    } catch {
      // falls through to the plain form
    }
  }
  return String(error);
}

export const LOOPBACK_NAMES = ["127.0.0.1", "localhost", "::1"];

export function isLoopbackHost(host: string): boolean {
  return LOOPBACK_NAMES.includes(host.trim().toLowerCase());
}

/** A stored boolean setting: the words the back end reads as true or false, else the default. */
export function parseBooleanSetting(text: string | null | undefined, fallback: boolean): boolean {
  if (text === null || text === undefined || text === "") return fallback;
  const value = text.trim().toLowerCase();
  if (["1", "true", "yes", "on", "enabled"].includes(value)) return true;
  if (["0", "false", "no", "off", "disabled"].includes(value)) return false;
  return fallback;
}

export function normalizeApiPort(text: string): string {
  const value = Number(text);
  if (!Number.isFinite(value)) return "9123";
  const port = Math.trunc(value);
  return port < 1 || port > 65535 ? "9123" : String(port);
}

export function sanitizePortInput(text: string): string {
  const digits = text.replace(/\D/g, "");
  if (!digits) return "";
  return String(Math.min(65535, Math.max(1, Math.trunc(Number(digits)))));
}

export function normalizeProxyMode(text: string | null | undefined): "none" | "system" | "custom" {
  const mode = (text ?? "none").trim().toLowerCase();
  return mode === "custom" || mode === "system" ? mode : "none";
}

export interface SettingsData {
  awsProfiles: AwsProfile[];
  cloudAccounts: CloudAccount[];
  channels: NotificationChannel[];
  proxies: ProxyProfile[];
  proxyMap: AccountMap<ProxyMap>;
  channelMap: AccountMap<ChannelMap>;
}

export const emptySettingsData = (): SettingsData => ({
  awsProfiles: [],
  cloudAccounts: [],
  channels: [],
  proxies: [],
  proxyMap: { entries: {}, readable: false },
  channelMap: { entries: {}, readable: false },
});

/** The stored settings the form sections start from; absent ones keep the form's values. */
export interface StoredSettings {
  currency?: string;
  currencyRate?: string;
  proxyMode?: "none" | "system" | "custom";
  proxyUrl?: string;
  apiPort?: string;
  apiHost?: string;
  apiTls?: string;
  apiToken?: string;
}

/**
 * Loads everything the sections show, one step after another. A failing step ends the load: it
 * goes to the developer console, and what came before it is handed on. Maps not reached stay
 * unreadable, so nothing writes them back.
 */
export async function loadSettingsData(
  onData: (data: SettingsData) => void,
  onSettings: (settings: StoredSettings) => void,
): Promise<void> {
  const data = emptySettingsData();
  const settings: StoredSettings = {};
  const get = getSetting;
  try {
    data.awsProfiles = (await listAwsProfiles()) ?? [];
    data.cloudAccounts = (await listCloudProfiles()) ?? [];
    data.channels = (await listNotificationChannels()) ?? [];
    data.proxies = (await listProxyProfiles()) ?? [];
    data.proxyMap = parseProxyMap(await get(PROXY_MAP_KEY));
    data.channelMap = parseChannelMap(await get(CHANNEL_MAP_KEY));
    onData({ ...data });
    const currency = await get("currency");
    if (currency) settings.currency = currency;
    const rate = await get("currency_rate");
    if (rate) settings.currencyRate = rate;
    settings.proxyMode = normalizeProxyMode(await get("proxy_mode"));
    settings.proxyUrl = (await get("proxy_url")) ?? "";
    const port = await get("api_port");
    if (port) settings.apiPort = normalizeApiPort(port);
    const host = await get("api_bind_host");
    if (host) settings.apiHost = host.trim() || "0.0.0.0";
    const tls = await get("api_tls_enabled");
    settings.apiTls = tls ?? "";
    const token = await get("api_access_token");
    if (token) settings.apiToken = token;
  } catch (error) {
    console.error("Failed to load settings data:", error);
  } finally {
    onData({ ...data });
    onSettings(settings);
  }
}

// --- summary figures -----------------------------------------------------------------------------

export const proxyAssignmentCount = (map: ProxyMap) =>
  Object.values(map).filter((choice) => choice.trim() && choice.trim() !== DIRECT).length;

export const customRouteCount = (map: ChannelMap) =>
  Object.values(map).filter(
    (list) => list.length > 0 && !(list.length === 1 && list[0] === ALL_CHANNELS),
  ).length;

export const proxyBackedChannelCount = (channels: NotificationChannel[]) =>
  channels.filter((c) => c.proxy_profile_id && c.proxy_profile_id !== DIRECT).length;
