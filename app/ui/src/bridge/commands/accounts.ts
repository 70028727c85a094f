// Cloud accounts, local AWS profiles, connection tests and each account's scan rules.
import { invoke } from "../ipc";

export interface AwsProfile {
  name: string;
  region?: string | null;
  key?: string | null;
  /** The masked form: the back end never hands the secret out. */
  secret?: string | null;
  auth_type?: string | null;
}

export interface CloudAccount {
  id: string;
  provider: string;
  name: string;
  /** Credentials with their secret members masked. */
  credentials: string;
  proxy_profile_id?: string | null;
  timeout_seconds?: number | null;
  policy_custom?: string | null;
}

export interface CloudProfileInput {
  provider: string;
  name: string;
  credentials: string;
  proxyProfileId: string | null;
  timeout?: number | null;
  policy?: string | null;
}

export interface ConnectionTest {
  provider: string;
  credentials: string;
  region?: string;
  silent?: boolean;
  proxyProfileId?: string | null;
  /** A saved account whose stored secrets stand for the masked members. */
  accountId?: string;
}

export interface ScanRule {
  id: string;
  name: string;
  description?: string;
  enabled: boolean;
  params?: string | null;
}

export interface RuleChange {
  accountId: string;
  ruleId: string;
  enabled: boolean;
  params: string;
}

export const listCloudProfiles = <Account = CloudAccount>() =>
  invoke<Account[] | null>("list_cloud_profiles");

export const listAwsProfiles = () => invoke<AwsProfile[] | null>("list_aws_profiles");

export const saveAwsProfile = (name: string, key: string, secret: string, region: string) =>
  invoke<void>("save_aws_profile", { name, key, secret, region });

export const saveAwsProfileReference = (name: string, region: string) =>
  invoke<void>("save_aws_profile_reference", { name, region });

export const deleteAwsProfile = (name: string) => invoke<void>("delete_aws_profile", { name });

/** Resolves with the new account's id. */
export const saveCloudProfile = (account: CloudProfileInput) =>
  invoke<string>("save_cloud_profile", { ...account });

export const updateCloudProfile = (account: CloudProfileInput & { id: string }) =>
  invoke<void>("update_cloud_profile", { ...account });

export const deleteCloudProfile = (id: string) => invoke<void>("delete_cloud_profile", { id });

export const discoverImportableCloudAccounts = () =>
  invoke<unknown[] | null>("discover_importable_cloud_accounts");

/** Resolves with the check's message; rejects with the failure's text. */
export const testConnection = (test: ConnectionTest) =>
  invoke<string>("test_connection", { ...test });

export const getAccountRulesConfig = (accountId: string) =>
  invoke<ScanRule[] | null>("get_account_rules_config", { accountId });

export const getProviderRulesConfig = (provider: string) =>
  invoke<ScanRule[] | null>("get_provider_rules_config", { provider });

export const updateAccountRuleConfig = (change: RuleChange) =>
  invoke<void>("update_account_rule_config", { ...change });
