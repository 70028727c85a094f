import { useState } from "preact/hooks";
import {
  deleteAwsProfile,
  deleteCloudProfile,
  testConnection,
  type AwsProfile,
  type CloudAccount,
  type ConnectionTest,
} from "../../../bridge/commands/accounts";
import {
  awsAccountId,
  CHANNEL_MAP_KEY,
  DIRECT,
  normalizeProxyChoice,
  PROXY_MAP_KEY,
  proxyChoiceForCommand,
  saveAccountMap,
  settingsErrorText,
} from "../model";
import type { SectionProps } from "../section";

/** What a quick test of a listed AWS profile sends: the listing never holds the secret, so a
 * profile with keys is tested by reference to the profile files, as one without keys is. */
export function awsQuickTestCredentials(profile: AwsProfile): string {
  const auth = (profile.auth_type ?? "").trim().toLowerCase();
  return JSON.stringify({ profile: profile.name, auth_type: auth || "profile" });
}

/**
 * A listed account's quick connection test (one at a time: `testing` is the row under test) and
 * its removal, with the account's proxy and notification routes.
 */
export function useAccountActions({
  data,
  reload,
  showMessage,
  requestConfirmation,
}: SectionProps) {
  const [testing, setTesting] = useState<string | null>(null);
  const proxyMap = data.proxyMap.entries;
  const channelMap = data.channelMap.entries;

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

  const confirmRemoveAws = (profile: AwsProfile) =>
    requestConfirmation({
      title: "Remove AWS Profile",
      message: `Remove profile ${profile.name} from local AWS configuration?`,
      detail: "This removes the profile from ~/.aws/credentials and matching region config.",
      confirmLabel: "Remove",
      destructive: true,
      action: () => removeAws(profile),
    });

  return { testing, testAws, testCloud, confirmRemoveAws, removeCloud };
}
