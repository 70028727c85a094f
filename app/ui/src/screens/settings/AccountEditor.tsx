import { useLayoutEffect, useRef, useState } from "preact/hooks";
import {
  deleteAwsProfile,
  getAccountRulesConfig,
  getProviderRulesConfig,
  saveAwsProfile,
  saveAwsProfileReference,
  saveCloudProfile,
  testConnection as runConnectionTest,
  updateAccountRuleConfig,
  updateCloudProfile,
  type ConnectionTest,
  type ScanRule,
} from "../../bridge/commands/accounts";
import { CustomSelect } from "../../components/CustomSelect";
import { Modal } from "../../components/Modal";
import { cloudProviderOptions } from "../../shared/cloudProviders";
import { normalizeNotificationMethod } from "./channels";
import {
  inputClass,
  labelClass,
  primaryButton,
  ProxyChoiceOptions,
  SecretInput,
  secondaryButton,
  Spinner,
  Switch,
  value,
} from "./controls";
import {
  buildAccountCredentials,
  defaultFormRecords,
  fillFormFromAccount,
  formOf,
  type AwsEditContext,
  type FormRecords,
  type FormValues,
} from "./credentialForms";
import {
  ALL_CHANNELS,
  awsAccountId,
  CHANNEL_MAP_KEY,
  awsProfileNameProblem,
  DIRECT,
  normalizeChannelChoices,
  normalizeProxyChoice,
  PROXY_MAP_KEY,
  proxyChoiceForCommand,
  saveAccountMap,
  settingsErrorText,
  type AwsProfile,
  type CloudAccount,
} from "./model";
import type { SectionProps } from "./section";

export type EditorOpening =
  { mode: "add" } | { mode: "edit"; cloud: CloudAccount } | { mode: "edit"; aws: AwsProfile };

export type RuleItem = ScanRule;

/** The channel choices after a tick box changed. */
export function toggleChannelChoice(current: string[], id: string, checked: boolean): string[] {
  const choices = normalizeChannelChoices(current, false);
  if (id === ALL_CHANNELS) return checked ? [ALL_CHANNELS] : [];
  const others = choices.filter((c) => c !== ALL_CHANNELS && c !== id);
  return checked ? [...others, id] : others;
}

interface Props extends SectionProps {
  opening: EditorOpening | null;
  onClose: () => void;
}

export function AccountEditor({ opening, onClose, data, reload, showMessage }: Props) {
  const [provider, setProvider] = useState("aws");
  const [forms, setForms] = useState<FormRecords>(defaultFormRecords);
  const [mode, setMode] = useState<"add" | "edit">("add");
  const [cloud, setCloud] = useState<CloudAccount | null>(null);
  const [aws, setAws] = useState<AwsEditContext>({});
  const [proxyChoice, setProxyChoice] = useState(DIRECT);
  const [channels, setChannels] = useState<string[]>([ALL_CHANNELS]);
  const [rules, setRules] = useState<RuleItem[]>([]);
  const [tab, setTab] = useState<"credentials" | "rules">("credentials");
  const [visible, setVisible] = useState(false);
  const [testing, setTesting] = useState(false);
  const [saving, setSaving] = useState(false);
  const rulesFor = useRef("");

  const loadRules = async (read: () => Promise<RuleItem[] | null>, tag: string) => {
    rulesFor.current = tag;
    try {
      const list = (await read()) ?? [];
      if (rulesFor.current === tag) setRules(list);
    } catch (error) {
      console.error("Failed to load scan rules:", error);
      if (rulesFor.current === tag) setRules([]);
    }
  };

  const resetForAdd = (keepProvider: string) => {
    setForms(defaultFormRecords());
    setProxyChoice(DIRECT);
    setChannels([ALL_CHANNELS]);
    setVisible(false);
    setRules([]);
    setTab("credentials");
    setMode("add");
    setCloud(null);
    setAws({});
    void loadRules(() => getProviderRulesConfig(keepProvider), `p:${keepProvider}`);
  };

  // Filled before the dialog's first paint: no frame shows empty fields, and nothing typed is overwritten.
  useLayoutEffect(() => {
    if (!opening) return;
    setVisible(false);
    setTab("credentials");
    if (opening.mode === "add") {
      resetForAdd(provider);
      return;
    }
    setMode("edit");
    setRules([]);
    if ("cloud" in opening) {
      const account = opening.cloud;
      setCloud(account);
      setAws({});
      setProvider(account.provider);
      setProxyChoice(normalizeProxyChoice(account.proxy_profile_id || DIRECT));
      setChannels(normalizeChannelChoices(data.channelMap.entries[account.id]));
      const form = formOf(account.provider);
      setForms((f) => ({
        ...f,
        [form.record]: fillFormFromAccount(account.provider, account.name, account.credentials),
      }));
      void loadRules(() => getAccountRulesConfig(account.id), `a:${account.id}`);
    } else {
      const profile = opening.aws;
      const id = awsAccountId(profile.name);
      setCloud(null);
      setAws({
        originalName: profile.name,
        authType: (profile.auth_type ?? "").trim().toLowerCase() || "access_key",
        listedKey: profile.key ?? "",
        listedSecret: profile.secret ?? "",
      });
      setProvider("aws");
      setProxyChoice(normalizeProxyChoice(data.proxyMap.entries[id] ?? DIRECT));
      setChannels(normalizeChannelChoices(data.channelMap.entries[id]));
      setForms((f) => ({
        ...f,
        aws: {
          name: profile.name,
          key: profile.key ?? "",
          secret: profile.secret ?? "",
          region: profile.region ?? "",
        },
      }));
      void loadRules(() => getAccountRulesConfig(id), `a:${id}`);
    }
  }, [opening]);

  if (!opening) return null;

  const form = formOf(provider);
  const values: FormValues = forms[form.record] ?? {};
  const setField = (key: string, text: string) =>
    setForms((f) => ({ ...f, [form.record]: { ...f[form.record], [key]: text } }));

  const close = () => {
    setVisible(false);
    onClose();
  };

  const changeProvider = (next: string) => {
    setProvider(next);
    if (mode === "add") void loadRules(() => getProviderRulesConfig(next), `p:${next}`);
  };

  const editAccountId = () =>
    mode !== "edit" ? null : cloud ? cloud.id : awsAccountId(aws.originalName ?? "");

  const toggleRule = async (rule: RuleItem, enabled: boolean) => {
    const before = rules;
    setRules(rules.map((r) => (r.id === rule.id ? { ...r, enabled } : r)));
    const accountId = editAccountId();
    if (!accountId) return;
    try {
      await updateAccountRuleConfig({
        accountId,
        ruleId: rule.id,
        enabled,
        params: rule.params || "{}",
      });
    } catch (error) {
      setRules(before);
      showMessage(`Failed to update rule: ${settingsErrorText(error)}`, "error");
    }
  };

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

  const storeRules = async (accountId: string) => {
    for (const rule of rules) {
      await updateAccountRuleConfig({
        accountId,
        ruleId: rule.id,
        enabled: rule.enabled,
        params: rule.params || "{}",
      });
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
    await storeRules(accountId);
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
    await storeRules(accountId);
    await saveChannelChoices(accountId);
  };

  const save = async () => {
    setSaving(true);
    try {
      if (provider === "aws") await saveAws();
      else await saveCloud();
      close();
      await reload();
      resetForAdd(provider);
      showMessage("Account saved successfully.");
    } catch (error) {
      showMessage(`Failed to save account: ${settingsErrorText(error)}`, "error");
    } finally {
      setSaving(false);
    }
  };

  const allChecked = normalizeChannelChoices(channels, false).includes(ALL_CHANNELS);
  const tabButton = (id: "credentials" | "rules", label: string) => (
    <button
      type="button"
      role="tab"
      aria-selected={tab === id}
      onClick={() => setTab(id)}
      class={`border-b-2 px-3 py-2 text-sm font-medium ${
        tab === id
          ? "border-indigo-600 text-indigo-700 dark:text-indigo-300"
          : "border-transparent text-slate-500"
      }`}
    >
      {label}
    </button>
  );

  return (
    <Modal
      isOpen
      onClose={close}
      title={
        <span>
          {mode === "add" ? "Add Account" : "Edit Account"}
          <span class="block text-xs font-normal text-slate-500">
            Configure one provider at a time, validate connectivity locally, then apply scan policy.
          </span>
        </span>
      }
      footer={
        <div class="flex w-full flex-col gap-2">
          <div class="flex justify-end gap-2">
            <button
              type="button"
              class={secondaryButton}
              disabled={testing}
              onClick={testConnection}
            >
              {testing && <Spinner />}
              {testing ? "Testing..." : "Test Connection"}
            </button>
            <button type="button" class={secondaryButton} onClick={close}>
              Cancel
            </button>
            <button type="button" class={primaryButton} disabled={saving} onClick={save}>
              {saving && <Spinner />}
              Save
            </button>
          </div>
          <p class="text-right text-xs text-slate-500">
            Saving an account only updates the local credential store on this machine.
          </p>
        </div>
      }
    >
      <div data-testid="account-editor" class="space-y-4">
        <div role="tablist" class="flex gap-2 border-b border-slate-200 dark:border-slate-800">
          {tabButton("credentials", "Credentials")}
          {tabButton("rules", "Scanning Rules")}
        </div>
        {tab === "credentials" ? (
          <div class="space-y-4">
            <div class="grid gap-2 text-xs text-slate-500">
              <p>
                <b>Storage Boundary</b>: Credentials stay on this machine. Veydrin does not relay
                them elsewhere.
              </p>
              <p>
                <b>Validation Path</b>: Test Connection uses the same proxy selection and immediate
                credential payload shown below.
              </p>
              <p>
                <b>Operator Outcome</b>: Save the account only after test success, then tune
                scanning rules for that environment.
              </p>
            </div>
            <div>
              <span class={labelClass}>Provider</span>
              <CustomSelect
                value={provider}
                onChange={changeProvider}
                options={cloudProviderOptions}
                searchable
                searchPlaceholder="Search provider..."
                disabled={mode === "edit"}
              />
            </div>
            <div>
              <label class={labelClass} for="account-proxy">
                Account Proxy
              </label>
              <select
                id="account-proxy"
                class={inputClass}
                value={proxyChoice}
                onChange={(e) => setProxyChoice(value(e))}
              >
                <ProxyChoiceOptions proxies={data.proxies} />
              </select>
              <p class="mt-1 text-xs text-slate-500">
                Default is direct access (no proxy). Select a proxy only when this account requires
                one.
              </p>
              <p class="text-xs text-slate-500">
                Test Connection uses the proxy selected here immediately, even before you save.
              </p>
            </div>
            <fieldset>
              <legend class={labelClass}>Account Notification Channel</legend>
              <label class="flex items-center gap-2 text-sm">
                <input
                  type="checkbox"
                  checked={allChecked}
                  onChange={(e) =>
                    setChannels(
                      toggleChannelChoice(
                        channels,
                        ALL_CHANNELS,
                        (e.currentTarget as HTMLInputElement).checked,
                      ),
                    )
                  }
                />
                Use all active channels (Recommended)
              </label>
              {data.channels.length === 0 ? (
                <p class="text-xs text-slate-500">
                  No channels configured yet. This account will use all active channels when they
                  are added.
                </p>
              ) : (
                data.channels.map((channel) => (
                  <label key={channel.id} class="flex items-center gap-2 text-sm">
                    <input
                      type="checkbox"
                      checked={normalizeChannelChoices(channels, false).includes(channel.id)}
                      onChange={(e) =>
                        setChannels(
                          toggleChannelChoice(
                            channels,
                            channel.id,
                            (e.currentTarget as HTMLInputElement).checked,
                          ),
                        )
                      }
                    />
                    {channel.name}{" "}
                    <span class="text-slate-500">
                      ({normalizeNotificationMethod(channel.method)})
                    </span>
                  </label>
                ))
              )}
              <p class="mt-1 text-xs text-slate-500">
                Supports multi-select. Select one or more channels, or keep all active channels.
              </p>
            </fieldset>
            <div class="space-y-2" data-testid="credential-form" data-provider={provider}>
              {form.fields.map((field) => {
                const text = values[field.key] ?? "";
                if (field.masked)
                  return (
                    <SecretInput
                      key={field.key}
                      name={field.key}
                      value={text}
                      onInput={(t) => setField(field.key, t)}
                      placeholder={field.placeholder}
                      visible={visible}
                      onToggle={() => setVisible(!visible)}
                    />
                  );
                if (field.rows)
                  return (
                    <textarea
                      key={field.key}
                      name={field.key}
                      rows={field.rows}
                      class={`${inputClass} font-mono`}
                      placeholder={field.placeholder}
                      aria-label={field.placeholder}
                      value={text}
                      onInput={(e) => setField(field.key, value(e))}
                    />
                  );
                return (
                  <input
                    key={field.key}
                    name={field.key}
                    class={inputClass}
                    placeholder={field.placeholder}
                    aria-label={field.placeholder}
                    value={text}
                    onInput={(e) => setField(field.key, value(e))}
                  />
                );
              })}
            </div>
          </div>
        ) : (
          <div class="space-y-3" data-testid="rules-tab">
            {rules.length === 0 ? (
              <p class="text-sm text-slate-500">No configurable rules found for this provider.</p>
            ) : (
              rules.map((rule) => (
                <div
                  key={rule.id}
                  class="flex items-start justify-between gap-3"
                  data-rule={rule.id}
                >
                  <div>
                    <div class="text-sm font-semibold">{rule.name}</div>
                    <div class="text-xs text-slate-500">{rule.description}</div>
                  </div>
                  <Switch
                    checked={rule.enabled}
                    label={rule.name}
                    onChange={(next) => void toggleRule(rule, next)}
                  />
                </div>
              ))
            )}
            <p class="text-xs text-slate-500">
              Enabled rules will be applied during the next scan. Disabling a rule skips that check
              entirely for this account.
            </p>
          </div>
        )}
      </div>
    </Modal>
  );
}
