import { useState } from "preact/hooks";
import {
  deleteAwsProfile,
  saveAwsProfile,
  saveAwsProfileReference,
  saveCloudProfile,
  testConnection as runConnectionTest,
  updateCloudProfile,
  type ConnectionTest,
} from "../../../bridge/commands/accounts";
import { buildAccountCredentials } from "../credentialForms";
import {
  awsAccountId,
  awsProfileNameProblem,
  CHANNEL_MAP_KEY,
  normalizeChannelChoices,
  normalizeProxyChoice,
  PROXY_MAP_KEY,
  proxyChoiceForCommand,
  saveAccountMap,
  settingsErrorText,
} from "../model";
import type { SectionProps } from "../section";
import type { AccountRules } from "./useAccountRules";
import type { EditorForm } from "./useEditorForm";

/**
 * The editor's two actions on the back end: a connection test of what the form holds, and the
 * save of the account with its rules, proxy route and channel choices.
 */
export function useAccountSave(
  editor: EditorForm,
  rules: AccountRules,
  { data, reload, showMessage }: Pick<SectionProps, "data" | "reload" | "showMessage">,
  close: () => void,
) {
  const [testing, setTesting] = useState(false);
  const [saving, setSaving] = useState(false);
  const { provider, values, aws, cloud, mode, proxyChoice, channels } = editor;

  const testConnection = async () => {
    setTesting(true);
    try {
      const built = buildAccountCredentials(provider, values, aws);
      const args: ConnectionTest = {
        provider: built.provider,
        credentials: built.credentials,
        silent: false,
        proxyProfileId: proxyChoiceForCommand(normalizeProxyChoice(proxyChoice)),
      };
      if (built.region) args.region = built.region;
      // Masked members of a saved account stand for its stored secrets.
      if (cloud) args.accountId = cloud.id;
      showMessage(await runConnectionTest(args));
    } catch (error) {
      showMessage(`Connection Failed: ${settingsErrorText(error)}`, "error", 12000);
    } finally {
      setTesting(false);
    }
  };

  const saveChannelChoices = async (accountId: string, previousId?: string) => {
    const entries = { ...data.channelMap.entries };
    if (previousId && previousId !== accountId) delete entries[previousId];
    entries[accountId] = normalizeChannelChoices(channels);
    await saveAccountMap(CHANNEL_MAP_KEY, { ...data.channelMap, entries });
  };

  const saveAws = async () => {
    const previousId = mode === "edit" ? awsAccountId(aws.originalName ?? "") : undefined;
    const name = values.name ?? "";
    const problem = awsProfileNameProblem(name);
    if (problem) throw problem;
    const key = (values.key ?? "").trim();
    const secret = (values.secret ?? "").trim();
    const region = (values.region ?? "").trim() || "us-east-1";
    const referenceOnly = mode === "edit" && aws.authType === "sso" && !key && !secret;
    if (!referenceOnly && (!key || !secret)) {
      throw "AWS Access Key ID and Secret Access Key are required for key-based profiles.";
    }
    if (referenceOnly) await saveAwsProfileReference(name, region);
    else await saveAwsProfile(name, key, secret, region);
    if (mode === "edit" && aws.originalName !== undefined && aws.originalName !== name) {
      await deleteAwsProfile(aws.originalName);
    }
    const accountId = awsAccountId(name);
    await rules.store(accountId);
    const proxies = { ...data.proxyMap.entries };
    if (previousId && previousId !== accountId) delete proxies[previousId];
    proxies[accountId] = normalizeProxyChoice(proxyChoice);
    await saveAccountMap(PROXY_MAP_KEY, { ...data.proxyMap, entries: proxies });
    await saveChannelChoices(accountId, previousId);
  };

  const saveCloud = async () => {
    const built = buildAccountCredentials(provider, values, aws);
    const proxyProfileId = proxyChoiceForCommand(normalizeProxyChoice(proxyChoice));
    let accountId: string;
    if (mode === "edit" && cloud) {
      await updateCloudProfile({
        id: cloud.id,
        provider: built.provider,
        name: built.name,
        credentials: built.credentials,
        proxyProfileId,
        timeout: cloud.timeout_seconds ?? null,
        policy: cloud.policy_custom ?? null,
      });
      accountId = cloud.id;
    } else {
      accountId = await saveCloudProfile({
        provider: built.provider,
        name: built.name,
        credentials: built.credentials,
        proxyProfileId,
      });
    }
    await rules.store(accountId);
    await saveChannelChoices(accountId);
  };

  const save = async () => {
    setSaving(true);
    try {
      if (provider === "aws") await saveAws();
      else await saveCloud();
      close();
      await reload();
      editor.resetForAdd(provider);
      showMessage("Account saved successfully.");
    } catch (error) {
      showMessage(`Failed to save account: ${settingsErrorText(error)}`, "error");
    } finally {
      setSaving(false);
    }
  };

  return { testing, saving, testConnection, save };
}
