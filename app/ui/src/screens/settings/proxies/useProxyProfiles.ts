import { useState } from "preact/hooks";
import {
  deleteProxyProfile,
  saveProxyProfile,
  testProxyConnection,
  type ProxyProfile,
} from "../../../bridge/commands/proxies";
import { PROXY_MAP_KEY, saveAccountMap, settingsErrorText } from "../model";
import { formatProxyUrl } from "../proxyUrl";
import type { SectionProps } from "../section";
import {
  customProxyProblem,
  emptyProfileForm,
  endpointKey,
  profileFormOf,
  profileParts,
  type ProfileForm,
} from "./proxyForm";

/** The named proxy profiles: the editor's form, saving, testing and deleting one. */
export function useProxyProfiles({
  data,
  reload,
  showMessage,
  requestConfirmation,
}: Pick<SectionProps, "data" | "reload" | "showMessage" | "requestConfirmation">) {
  const [testingProfile, setTestingProfile] = useState<string | null>(null);
  const [form, setForm] = useState<ProfileForm | null>(null);
  const [formVisible, setFormVisible] = useState(false);
  const [savingProfile, setSavingProfile] = useState(false);

  const testProfile = async (profile: ProxyProfile) => {
    setTestingProfile(profile.id);
    try {
      // The listing never carries the password: the profile id lets the test use the stored one.
      const answer = await testProxyConnection({
        proxyMode: "custom",
        proxyUrl: formatProxyUrl(profileParts(profile), true),
        proxyProfileId: profile.id,
      });
      showMessage(`${profile.name}: ${answer}`, "success", 7000);
    } catch (error) {
      showMessage(`${profile.name}: ${settingsErrorText(error)}`, "error", 12000);
    } finally {
      setTestingProfile(null);
    }
  };

  const closeForm = () => {
    setForm(null);
    setFormVisible(false);
  };

  const saveProfile = async () => {
    if (!form) return;
    const name = form.name.trim();
    const host = form.host.trim();
    const username = form.username.trim();
    const password = form.password.trim();
    const port = Number(form.port);
    const problem = !name
      ? "Proxy profile name is required."
      : customProxyProblem({ ...form, host }, "Proxy host cannot be empty.");
    if (problem) {
      showMessage(problem, "error");
      return;
    }
    // A stored password belongs to the endpoint and user it was given for: another needs it again.
    const endpoint = endpointKey({ ...form, host, username });
    if (form.storedPassword && username && !password && endpoint !== form.storedEndpoint) {
      showMessage(
        "The proxy endpoint changed: enter the proxy password again, or clear the username.",
        "error",
      );
      return;
    }
    setSavingProfile(true);
    try {
      await saveProxyProfile({
        id: form.id || null,
        name,
        protocol: form.protocol,
        host,
        port,
        authUsername: username || null,
        authPassword: password || null,
      });
      showMessage("Proxy profile saved.");
      closeForm();
      await reload();
    } catch (error) {
      showMessage(`Failed to save proxy profile: ${settingsErrorText(error)}`, "error");
    } finally {
      setSavingProfile(false);
    }
  };

  const deleteProfile = (profile: ProxyProfile) =>
    requestConfirmation({
      title: "Delete Proxy Profile",
      message: "Delete this proxy profile?",
      confirmLabel: "Delete",
      destructive: true,
      action: async () => {
        try {
          await deleteProxyProfile(profile.id);
          const entries = { ...data.proxyMap.entries };
          let removed = false;
          for (const [account, choice] of Object.entries(entries)) {
            if (choice === profile.id) {
              delete entries[account];
              removed = true;
            }
          }
          if (removed) await saveAccountMap(PROXY_MAP_KEY, { ...data.proxyMap, entries });
          if (form?.id === profile.id) setForm(null);
          showMessage("Proxy profile deleted.");
          await reload();
        } catch (error) {
          showMessage(`Failed to delete proxy profile: ${settingsErrorText(error)}`, "error");
        }
      },
    });

  const open = (next: ProfileForm) => {
    setFormVisible(false);
    setForm(next);
  };

  return {
    testingProfile,
    form,
    formVisible,
    savingProfile,
    testProfile,
    saveProfile,
    deleteProfile,
    openNew: () => open(emptyProfileForm()),
    openEdit: (profile: ProxyProfile) => open(profileFormOf(profile)),
    closeForm,
    setFormField: (patch: Partial<ProfileForm>) => setForm((f) => (f ? { ...f, ...patch } : f)),
    toggleFormPassword: () => setFormVisible(!formVisible),
  };
}

export type ProxyProfiles = ReturnType<typeof useProxyProfiles>;
