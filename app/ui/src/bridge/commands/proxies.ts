// Proxy profiles and the default proxy policy.
import { invoke } from "../ipc";

export interface ProxyProfile {
  id: string;
  name: string;
  protocol: string;
  host: string;
  port: number;
  auth_username?: string | null;
  /** Whether a password is stored; the password itself stays in the back end. */
  has_auth_password?: boolean;
}

export interface ProxyProfileInput {
  id: string | null;
  name: string;
  protocol: string;
  host: string;
  port: number;
  authUsername: string | null;
  authPassword: string | null;
}

export interface ProxyTest {
  proxyMode: string;
  proxyUrl?: string | null;
  /** Lets the test use the stored password of a saved profile. */
  proxyProfileId?: string;
}

export const listProxyProfiles = () => invoke<ProxyProfile[] | null>("list_proxy_profiles");

export const saveProxyProfile = (profile: ProxyProfileInput) =>
  invoke<void>("save_proxy_profile", { ...profile });

export const deleteProxyProfile = (id: string) => invoke<void>("delete_proxy_profile", { id });

export const applyProxySettings = () => invoke<void>("apply_proxy_settings");

export const testProxyConnection = (test: ProxyTest) =>
  invoke<string>("test_proxy_connection", { ...test });
