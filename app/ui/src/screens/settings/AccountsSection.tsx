import { Plus, Upload } from "lucide-preact";
import { useState } from "preact/hooks";
import type { AwsProfile } from "../../bridge/commands/accounts";
import { AccountEditor } from "./AccountEditor";
import { AccountCards, AccountMetrics } from "./accounts/AccountFigures";
import { AccountRow } from "./accounts/AccountRow";
import { useAccountActions } from "./accounts/useAccountActions";
import type { EditorOpening } from "./accountEditor/useEditorForm";
import { accountChannelLabel } from "./channels";
import { cardClass, primaryButton, SectionHeading, secondaryButton } from "./controls";
import { ImportDialog } from "./ImportDialog";
import { awsAccountId } from "./model";
import type { SectionProps } from "./section";

const awsKind = (profile: AwsProfile) =>
  (profile.auth_type ?? "").trim().toLowerCase() === "sso" ? "SSO" : "KEY";

export function AccountsSection(props: SectionProps) {
  const { data } = props;
  const { testing, testAws, testCloud, confirmRemoveAws, removeCloud } = useAccountActions(props);
  const [opening, setOpening] = useState<EditorOpening | null>(null);
  const [importOpen, setImportOpen] = useState(false);
  const channelMap = data.channelMap.entries;
  const total = data.awsProfiles.length + data.cloudAccounts.length;

  return (
    <section class="space-y-6" data-section-body="clouds">
      <AccountMetrics data={data} />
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
      <AccountCards data={data} />
      {total === 0 ? (
        <div class={`${cardClass} text-center`}>
          <div class="font-semibold">No accounts connected yet</div>
          <p class="text-sm text-slate-500 dark:text-slate-400">
            Start with one provider, verify the connection locally, then expand coverage account by
            account.
          </p>
        </div>
      ) : (
        <ul class="rounded-2xl border border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900">
          {data.awsProfiles.map((profile) => (
            <AccountRow
              key={`aws:${profile.name}`}
              rowKey={`aws:${profile.name}`}
              name={profile.name}
              line={`AWS • ${profile.region ?? ""} • ${awsKind(profile)}`}
              notify={accountChannelLabel(channelMap[awsAccountId(profile.name)], data.channels)}
              testing={testing}
              onTest={() => void testAws(profile)}
              onEdit={() => setOpening({ mode: "edit", aws: profile })}
              onRemove={() => confirmRemoveAws(profile)}
            />
          ))}
          {data.cloudAccounts.map((account) => (
            <AccountRow
              key={`cloud:${account.id}`}
              rowKey={`cloud:${account.id}`}
              name={account.name}
              line={account.provider}
              notify={accountChannelLabel(channelMap[account.id], data.channels)}
              testing={testing}
              onTest={() => void testCloud(account)}
              onEdit={() => setOpening({ mode: "edit", cloud: account })}
              onRemove={() => removeCloud(account)}
            />
          ))}
        </ul>
      )}
      <AccountEditor {...props} opening={opening} onClose={() => setOpening(null)} />
      {importOpen && <ImportDialog {...props} onClose={() => setImportOpen(false)} />}
    </section>
  );
}
