// The proxy section's form rules: the checks of a custom proxy and the named-profile form, with
// the endpoint a stored password belongs to.
import type { ProxyProfile } from "../../../bridge/commands/proxies";
import { isValidPort, type ProxyParts } from "../proxyUrl";

/** The checks of a custom proxy, in order; null when it may be used. */
export function customProxyProblem(parts: ProxyParts, hostMessage: string): string | null {
  if (!parts.host.trim()) return hostMessage;
  if (!isValidPort(parts.port)) return "Proxy port must be between 1 and 65535.";
  if (parts.password.trim() && !parts.username.trim())
    return "Proxy username is required when password is provided.";
  return null;
}

export interface ProfileForm extends ProxyParts {
  id: string;
  name: string;
  /** Whether the edited profile has a stored password, and the endpoint it was stored for. */
  storedPassword: boolean;
  storedEndpoint: string;
}

export const emptyProfileForm = (): ProfileForm => ({
  id: "",
  name: "",
  protocol: "socks5h",
  host: "",
  port: "1080",
  username: "",
  password: "",
  storedPassword: false,
  storedEndpoint: "",
});

export const endpointKey = (p: ProxyParts) =>
  [p.protocol, p.host.trim(), String(Number(p.port)), p.username.trim()].join("|");

export const profileParts = (p: ProxyProfile): ProxyParts => ({
  protocol: p.protocol,
  host: p.host,
  port: String(p.port),
  username: p.auth_username ?? "",
  password: "",
});

/** The form of a saved profile: its parts without the password, which stays in the back end. */
export const profileFormOf = (profile: ProxyProfile): ProfileForm => ({
  ...emptyProfileForm(),
  ...profileParts(profile),
  id: profile.id,
  name: profile.name,
  storedPassword: !!profile.has_auth_password,
  storedEndpoint: endpointKey(profileParts(profile)),
});
