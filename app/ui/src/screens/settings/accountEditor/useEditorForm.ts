import { useLayoutEffect, useState } from "preact/hooks";
import {
  getAccountRulesConfig,
  getProviderRulesConfig,
  type AwsProfile,
  type CloudAccount,
} from "../../../bridge/commands/accounts";
import {
  defaultFormRecords,
  fillFormFromAccount,
  formOf,
  type AwsEditContext,
  type FormRecords,
  type FormValues,
} from "../credentialForms";
import {
  ALL_CHANNELS,
  awsAccountId,
  DIRECT,
  normalizeChannelChoices,
  normalizeProxyChoice,
  type SettingsData,
} from "../model";
import type { AccountRules } from "./useAccountRules";

export type EditorOpening =
  { mode: "add" } | { mode: "edit"; cloud: CloudAccount } | { mode: "edit"; aws: AwsProfile };

/** The channel choices after a tick box changed. */
export function toggleChannelChoice(current: string[], id: string, checked: boolean): string[] {
  const choices = normalizeChannelChoices(current, false);
  if (id === ALL_CHANNELS) return checked ? [ALL_CHANNELS] : [];
  const others = choices.filter((c) => c !== ALL_CHANNELS && c !== id);
  return checked ? [...others, id] : others;
}

/**
 * What the account editor holds: the provider and its form values (one record per form, so a
 * provider switch keeps what was typed), the account edited, its proxy and channel choices, the
 * tab and the secrets' visibility. Filled from the opening before the dialog's first paint.
 */
export function useEditorForm(
  opening: EditorOpening | null,
  data: SettingsData,
  rules: AccountRules,
) {
  const [provider, setProvider] = useState("aws");
  const [forms, setForms] = useState<FormRecords>(defaultFormRecords);
  const [mode, setMode] = useState<"add" | "edit">("add");
  const [cloud, setCloud] = useState<CloudAccount | null>(null);
  const [aws, setAws] = useState<AwsEditContext>({});
  const [proxyChoice, setProxyChoice] = useState(DIRECT);
  const [channels, setChannels] = useState<string[]>([ALL_CHANNELS]);
  const [tab, setTab] = useState<"credentials" | "rules">("credentials");
  const [visible, setVisible] = useState(false);

  const resetForAdd = (keepProvider: string) => {
    setForms(defaultFormRecords());
    setProxyChoice(DIRECT);
    setChannels([ALL_CHANNELS]);
    setVisible(false);
    rules.clear();
    setTab("credentials");
    setMode("add");
    setCloud(null);
    setAws({});
    void rules.load(() => getProviderRulesConfig(keepProvider), `p:${keepProvider}`);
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
    rules.clear();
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
      void rules.load(() => getAccountRulesConfig(account.id), `a:${account.id}`);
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
      void rules.load(() => getAccountRulesConfig(id), `a:${id}`);
    }
  }, [opening]);

  const form = formOf(provider);
  const values: FormValues = forms[form.record] ?? {};
  const setField = (key: string, text: string) =>
    setForms((f) => ({ ...f, [form.record]: { ...f[form.record], [key]: text } }));

  const changeProvider = (next: string) => {
    setProvider(next);
    if (mode === "add") void rules.load(() => getProviderRulesConfig(next), `p:${next}`);
  };

  /** The saved account being edited, by its id; null while adding. */
  const editAccountId = () =>
    mode !== "edit" ? null : cloud ? cloud.id : awsAccountId(aws.originalName ?? "");

  return {
    provider,
    changeProvider,
    form,
    values,
    setField,
    mode,
    cloud,
    aws,
    proxyChoice,
    setProxyChoice,
    channels,
    toggleChannel: (id: string, checked: boolean) =>
      setChannels(toggleChannelChoice(channels, id, checked)),
    tab,
    setTab,
    visible,
    toggleVisible: () => setVisible(!visible),
    hide: () => setVisible(false),
    resetForAdd,
    editAccountId,
  };
}

export type EditorForm = ReturnType<typeof useEditorForm>;
