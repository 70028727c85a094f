import { PlugZap, Plus } from "lucide-preact";
import type { ProxyProfile } from "../../../bridge/commands/proxies";
import {
  cardClass,
  EditDeleteButtons,
  primaryButton,
  SectionHeading,
  secondaryButton,
  Spinner,
} from "../controls";
import { formatProxyUrl } from "../proxyUrl";
import { profileParts } from "./proxyForm";
import type { ProxyProfiles } from "./useProxyProfiles";

/** The named proxy profiles, each with its address, a test and edit and delete buttons. */
export function ProxyProfileList({
  proxies,
  profiles,
}: {
  proxies: readonly ProxyProfile[];
  profiles: ProxyProfiles;
}) {
  return (
    <div class={`${cardClass} space-y-3`}>
      <SectionHeading
        title="Named Proxy Profiles"
        actions={
          <button type="button" class={primaryButton} onClick={profiles.openNew}>
            <Plus size={16} /> Add Proxy
          </button>
        }
      />
      {proxies.length === 0 ? (
        <p class="text-sm text-slate-500">No named proxy profiles yet.</p>
      ) : (
        <ul class="divide-y divide-slate-100 dark:divide-slate-800">
          {proxies.map((profile) => (
            <li
              key={profile.id}
              data-proxy={profile.name}
              class="flex flex-wrap items-center justify-between gap-2 py-3"
            >
              <div class="text-sm">
                <div class="font-semibold">{profile.name}</div>
                <div class="font-mono text-xs text-slate-500">
                  {formatProxyUrl(profileParts(profile), false)}
                </div>
                {profile.auth_username && (
                  <div class="text-xs text-slate-500">
                    Authentication enabled ({profile.auth_username})
                  </div>
                )}
              </div>
              <div class="flex items-center gap-1">
                <button
                  type="button"
                  class={secondaryButton}
                  title="Test Proxy"
                  disabled={profiles.testingProfile !== null}
                  onClick={() => void profiles.testProfile(profile)}
                >
                  {profiles.testingProfile === profile.id ? <Spinner /> : <PlugZap size={14} />}
                  {profiles.testingProfile === profile.id ? "Testing..." : "Test Proxy"}
                </button>
                <EditDeleteButtons
                  name={profile.name}
                  onEdit={() => profiles.openEdit(profile)}
                  onDelete={() => profiles.deleteProfile(profile)}
                />
              </div>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
