import type { NotificationChannel } from "../../../bridge/commands/notifications";
import type { ProxyProfile } from "../../../bridge/commands/proxies";
import { CustomSelect } from "../../../components/CustomSelect";
import { cloudProviderOptions } from "../../../shared/cloudProviders";
import { normalizeNotificationMethod } from "../channels";
import { inputClass, labelClass, ProxyChoiceOptions, SecretInput, value } from "../controls";
import { ALL_CHANNELS, normalizeChannelChoices } from "../model";
import type { EditorForm } from "./useEditorForm";

const checked = (event: Event) => (event.currentTarget as HTMLInputElement).checked;

interface CredentialsTabProps {
  editor: EditorForm;
  proxies: ProxyProfile[];
  channels: readonly NotificationChannel[];
}

/** The provider, the account's proxy and channels, and the provider's credential fields. */
export function CredentialsTab({ editor, proxies, channels }: CredentialsTabProps) {
  const { provider, form, values } = editor;
  const chosen = normalizeChannelChoices(editor.channels, false);
  return (
    <div class="space-y-4">
      <div class="grid gap-2 text-xs text-slate-500">
        <p>
          <b>Storage Boundary</b>: Credentials stay on this machine. Veydrin does not relay them
          elsewhere.
        </p>
        <p>
          <b>Validation Path</b>: Test Connection uses the same proxy selection and immediate
          credential payload shown below.
        </p>
        <p>
          <b>Operator Outcome</b>: Save the account only after test success, then tune scanning
          rules for that environment.
        </p>
      </div>
      <div>
        <span class={labelClass}>Provider</span>
        <CustomSelect
          value={provider}
          onChange={editor.changeProvider}
          options={cloudProviderOptions}
          searchable
          searchPlaceholder="Search provider..."
          disabled={editor.mode === "edit"}
        />
      </div>
      <div>
        <label class={labelClass} for="account-proxy">
          Account Proxy
        </label>
        <select
          id="account-proxy"
          class={inputClass}
          value={editor.proxyChoice}
          onChange={(e) => editor.setProxyChoice(value(e))}
        >
          <ProxyChoiceOptions proxies={proxies} />
        </select>
        <p class="mt-1 text-xs text-slate-500">
          Default is direct access (no proxy). Select a proxy only when this account requires one.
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
            checked={chosen.includes(ALL_CHANNELS)}
            onChange={(e) => editor.toggleChannel(ALL_CHANNELS, checked(e))}
          />
          Use all active channels (Recommended)
        </label>
        {channels.length === 0 ? (
          <p class="text-xs text-slate-500">
            No channels configured yet. This account will use all active channels when they are
            added.
          </p>
        ) : (
          channels.map((channel) => (
            <label key={channel.id} class="flex items-center gap-2 text-sm">
              <input
                type="checkbox"
                checked={chosen.includes(channel.id)}
                onChange={(e) => editor.toggleChannel(channel.id, checked(e))}
              />
              {channel.name}{" "}
              <span class="text-slate-500">({normalizeNotificationMethod(channel.method)})</span>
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
                onInput={(t) => editor.setField(field.key, t)}
                placeholder={field.placeholder}
                visible={editor.visible}
                onToggle={editor.toggleVisible}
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
                onInput={(e) => editor.setField(field.key, value(e))}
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
              onInput={(e) => editor.setField(field.key, value(e))}
            />
          );
        })}
      </div>
    </div>
  );
}
