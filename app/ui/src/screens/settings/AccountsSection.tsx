import { Bell, Cloud, Network, PlugZap, Upload, Plus } from "lucide-preact";
import { useState } from "preact/hooks";
import {
  deleteAwsProfile,
  deleteCloudProfile,
  testConnection,
  type ConnectionTest,
  type AwsProfile,
  type CloudAccount,
} from "../../bridge/commands/accounts";
import { MetricCard } from "../../components/MetricCard";
import { AccountEditor } from "./AccountEditor";
import type { EditorOpening } from "./accountEditor/useEditorForm";
import { accountChannelLabel } from "./channels";
import {
  cardClass,
  EditDeleteButtons,
  iconButton,
  primaryButton,
  SectionHeading,
  secondaryButton,
  Spinner,
} from "./controls";
import { ImportDialog } from "./ImportDialog";
import {
  awsAccountId,
  CHANNEL_MAP_KEY,
  customRouteCount,
  DIRECT,
  normalizeProxyChoice,
  PROXY_MAP_KEY,
  proxyAssignmentCount,
  proxyChoiceForCommand,
  saveAccountMap,
  settingsErrorText,
} from "./model";
import type { SectionProps } from "./section";

const awsKind = (profile: AwsProfile) =>
  (profile.auth_type ?? "").trim().toLowerCase() === "sso" ? "SSO" : "KEY";

/** What a quick test of a listed AWS profile sends: the listing never holds the secret, so a
 * profile with keys is tested by reference to the profile files, as one without keys is. */
export function awsQuickTestCredentials(profile: AwsProfile): string {
  const auth = (profile.auth_type ?? "").trim().toLowerCase();
  return JSON.stringify({ profile: profile.name, auth_type: auth || "profile" });
}

export function AccountsSection(props: SectionProps) {
  const { data, reload, showMessage, requestConfirmation } = props;
  const [testing, setTesting] = useState<string | null>(null);
  const [opening, setOpening] = useState<EditorOpening | null>(null);
  const [importOpen, setImportOpen] = useState(false);
  const proxyMap = data.proxyMap.entries;
  const channelMap = data.channelMap.entries;
  const total = data.awsProfiles.length + data.cloudAccounts.length;
  const routed = Object.values(channelMap).filter((list) => list.length > 0).length;

  const quickTest = async (
    row: string,
    label: string,
    args: Omit<ConnectionTest, "silent" | "proxyProfileId">,
    proxyEntry: unknown,
  ) => {
    if (testing) return;
    setTesting(row);
    try {
      const choice = normalizeProxyChoice(proxyEntry ?? DIRECT);
      const answer = await testConnection({
        ...args,
        silent: false,
        proxyProfileId: proxyChoiceForCommand(choice),
      });
      showMessage(`${label}: ${answer}`);
    } catch (error) {
      showMessage(`${label}: Connection Failed: ${settingsErrorText(error)}`, "error", 12000);
    } finally {
      setTesting(null);
    }
  };

  const testAws = (profile: AwsProfile) =>
    quickTest(
      `aws:${profile.name}`,
      profile.name,
      {
        provider: "aws",
        credentials: awsQuickTestCredentials(profile),
        region: (profile.region ?? "").trim() || "us-east-1",
      },
      proxyMap[awsAccountId(profile.name)],
    );

  const testCloud = (account: CloudAccount) =>
    quickTest(
      `cloud:${account.id}`,
      account.name,
      // The listing masks the secrets; the account id lets the test use the stored ones.
      { provider: account.provider, credentials: account.credentials, accountId: account.id },
      account.proxy_profile_id,
    );

  const removeAws = async (profile: AwsProfile) => {
    const id = awsAccountId(profile.name);
    try {
      await deleteAwsProfile(profile.name);
      for (const [key, map] of [
        [PROXY_MAP_KEY, data.proxyMap],
        [CHANNEL_MAP_KEY, data.channelMap],
      ] as const) {
        if (!Object.hasOwn(map.entries, id)) continue;
        const entries = { ...map.entries } as Record<string, unknown>;
        delete entries[id];
        await saveAccountMap(key, { ...map, entries });
      }
      await reload();
      showMessage(`AWS profile removed: ${profile.name}`);
    } catch (error) {
      showMessage(`Failed to remove AWS profile: ${settingsErrorText(error)}`, "error");
    }
  };

  const removeCloud = (account: CloudAccount) =>
    requestConfirmation({
      title: "Remove Account",
      message: "Remove this cloud account from local configuration?",
      confirmLabel: "Remove",
      destructive: true,
      action: async () => {
        try {
          await deleteCloudProfile(account.id);
          if (Object.hasOwn(channelMap, account.id)) {
            const entries = { ...channelMap };
            delete entries[account.id];
            await saveAccountMap(CHANNEL_MAP_KEY, { ...data.channelMap, entries });
          }
          await reload();
          showMessage("Account removed.");
        } catch (error) {
          showMessage(`Failed to remove account: ${settingsErrorText(error)}`, "error");
        }
      },
    });

  const row = (
    key: string,
    name: string,
    line: string,
    notify: string,
    onTest: () => void,
    onEdit: () => void,
    onRemove: () => void,
  ) => (
    <li
      key={key}
      data-account={key}
      class="flex flex-wrap items-center justify-between gap-3 border-b border-slate-100 px-4 py-3 last:border-0 dark:border-slate-800"
    >
      <div class="min-w-0">
        <div class="font-semibold text-slate-900 dark:text-white">{name}</div>
        <div class="text-xs text-slate-500">{line}</div>
        <div class="text-xs text-slate-500">
          Notify: <span data-testid="notify-label">{notify}</span>
        </div>
      </div>
      <div class="flex items-center gap-1">
        <button
          type="button"
          class={iconButton}
          title="Test Connection"
          aria-label={`Test connection for ${name}`}
          disabled={testing !== null}
          onClick={onTest}
        >
          {testing === key ? <Spinner /> : <PlugZap size={16} />}
        </button>
        <EditDeleteButtons name={name} onEdit={onEdit} onDelete={onRemove} deleteTitle="Remove" />
      </div>
    </li>
  );

  return (
    <section class="space-y-6" data-section-body="clouds">
      <div class="grid gap-4 md:grid-cols-3">
        <MetricCard
          label="Connected Accounts"
          value={total}
          hint={`${data.awsProfiles.length} AWS profiles + ${data.cloudAccounts.length} cloud accounts`}
          icon={<Cloud size={18} />}
        />
        <MetricCard
          label="Proxy Assignments"
          value={proxyAssignmentCount(proxyMap)}
          hint="Accounts using a named outbound proxy"
          icon={<Network size={18} />}
        />
        <MetricCard
          label="Custom Notification Routes"
          value={customRouteCount(channelMap)}
          hint="Accounts overriding default notification delivery"
          icon={<Bell size={18} />}
        />
      </div>
      <SectionHeading
        title="Connected Accounts"
        text="Manage access to your cloud providers."
        actions={
          <>
            <button type="button" class={secondaryButton} onClick={() => setImportOpen(true)}>
              <Upload size={16} /> Import Accounts
            </button>
            <button type="button" class={primaryButton} onClick={() => setOpening({ mode: "add" })}>
              <Plus size={16} /> Add Account
            </button>
          </>
        }
      />
      <div class="grid gap-4 md:grid-cols-3">
        <div class={cardClass}>
          <div class="text-xs font-semibold text-slate-500 uppercase">Connected</div>
          <div class="text-2xl font-bold" data-testid="connected-count">
            {total}
          </div>
          <p class="text-xs text-slate-500">
            {data.awsProfiles.length} AWS local profiles and {data.cloudAccounts.length} cloud API
            accounts.
          </p>
        </div>
        <div class={cardClass}>
          <div class="text-xs font-semibold text-slate-500 uppercase">Notification Routing</div>
          <div class="text-2xl font-bold">{routed}</div>
          <p class="text-xs text-slate-500">
            Accounts already mapped to explicit channels or all-active delivery.
          </p>
        </div>
        <div class={cardClass}>
          <div class="text-xs font-semibold text-slate-500 uppercase">Operator Note</div>
          <p class="mt-1 text-xs text-slate-500">
            Connection tests run from this machine and stay on it. Run one before handing an account
            to scheduled scans.
          </p>
        </div>
      </div>
      {total === 0 ? (
        <div class={`${cardClass} text-center`}>
          <div class="font-semibold">No accounts connected yet</div>
          <p class="text-sm text-slate-500">
            Start with one provider, verify the connection locally, then expand coverage account by
            account.
          </p>
        </div>
      ) : (
        <ul class="rounded-2xl border border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900">
          {data.awsProfiles.map((profile) =>
            row(
              `aws:${profile.name}`,
              profile.name,
              `AWS • ${profile.region ?? ""} • ${awsKind(profile)}`,
              accountChannelLabel(channelMap[awsAccountId(profile.name)], data.channels),
              () => void testAws(profile),
              () => setOpening({ mode: "edit", aws: profile }),
              () =>
                requestConfirmation({
                  title: "Remove AWS Profile",
                  message: `Remove profile ${profile.name} from local AWS configuration?`,
                  detail:
                    "This removes the profile from ~/.aws/credentials and matching region config.",
                  confirmLabel: "Remove",
                  destructive: true,
                  action: () => removeAws(profile),
                }),
            ),
          )}
          {data.cloudAccounts.map((account) =>
            row(
              `cloud:${account.id}`,
              account.name,
              account.provider,
              accountChannelLabel(channelMap[account.id], data.channels),
              () => void testCloud(account),
              () => setOpening({ mode: "edit", cloud: account }),
              () => removeCloud(account),
            ),
          )}
        </ul>
      )}
      <AccountEditor {...props} opening={opening} onClose={() => setOpening(null)} />
      {importOpen && <ImportDialog {...props} onClose={() => setImportOpen(false)} />}
    </section>
  );
}
