import type { JSX } from "preact";
import { Bell, Network, PlugZap, Plus, Route, Save } from "lucide-preact";
import { useLayoutEffect, useState } from "preact/hooks";
import {
  applyProxySettings,
  deleteProxyProfile,
  saveProxyProfile,
  testProxyConnection,
} from "../../bridge/commands/proxies";
import { saveSetting } from "../../bridge/commands/settings";
import { MetricCard } from "../../components/MetricCard";
import { Modal } from "../../components/Modal";
import {
  cardClass,
  EditDeleteButtons,
  inputClass,
  labelClass,
  primaryButton,
  RevealInput,
  SectionHeading,
  secondaryButton,
  Spinner,
  value,
} from "./controls";
import {
  PROXY_MAP_KEY,
  proxyAssignmentCount,
  proxyBackedChannelCount,
  saveAccountMap,
  pause,
  settingsErrorText,
  type ProxyProfile,
} from "./model";
import {
  formatProxyUrl,
  isValidPort,
  parseProxyUrl,
  PROXY_PROTOCOLS,
  type ProxyParts,
} from "./proxyUrl";
import type { SectionProps } from "./section";

const MODES = [
  { value: "none", label: "No Proxy (Direct) (Recommended)" },
  { value: "system", label: "System Default" },
  { value: "custom", label: "Custom Proxy" },
];

/** The checks of a custom proxy, in order; null when it may be used. */
export function customProxyProblem(parts: ProxyParts, hostMessage: string): string | null {
  if (!parts.host.trim()) return hostMessage;
  if (!isValidPort(parts.port)) return "Proxy port must be between 1 and 65535.";
  if (parts.password.trim() && !parts.username.trim())
    return "Proxy username is required when password is provided.";
  return null;
}

interface ProfileForm extends ProxyParts {
  id: string;
  name: string;
  /** Whether the edited profile has a stored password, and the endpoint it was stored for. */
  storedPassword: boolean;
  storedEndpoint: string;
}

const emptyProfileForm = (): ProfileForm => ({
  id: "",
  name: "",
  protocol: "socks5h",
  host: "",
  port: "1080",
  username: "",
  password: "",
  storedPassword: false,
  storedEndpoint: "",
});

const endpointKey = (p: ProxyParts) =>
  [p.protocol, p.host.trim(), String(Number(p.port)), p.username.trim()].join("|");

const profileParts = (p: ProxyProfile): ProxyParts => ({
  protocol: p.protocol,
  host: p.host,
  port: String(p.port),
  username: p.auth_username ?? "",
  password: "",
});

export function ProxiesSection({
  data,
  stored,
  reload,
  showMessage,
  requestConfirmation,
}: SectionProps) {
  const [mode, setMode] = useState<string>("none");
  const [parts, setParts] = useState<ProxyParts>(parseProxyUrl(""));
  const [savedUrl, setSavedUrl] = useState("");
  const [passwordVisible, setPasswordVisible] = useState(false);
  const [saving, setSaving] = useState(false);
  const [testing, setTesting] = useState(false);
  const [testingProfile, setTestingProfile] = useState<string | null>(null);
  const [form, setForm] = useState<ProfileForm | null>(null);
  const [formVisible, setFormVisible] = useState(false);
  const [savingProfile, setSavingProfile] = useState(false);

  // Applied before the next paint, so the loaded values and the idle screen show together.
  useLayoutEffect(() => {
    if (stored.proxyMode) setMode(stored.proxyMode);
    if (stored.proxyUrl === undefined) return;
    if (stored.proxyUrl) {
      setSavedUrl(stored.proxyUrl);
      setParts(parseProxyUrl(stored.proxyUrl));
    } else {
      setParts((p) => ({ ...p, username: "", password: "" }));
    }
  }, [stored]);

  const set = (patch: Partial<ProxyParts>) => setParts((p) => ({ ...p, ...patch }));

  const savePolicy = async () => {
    setSaving(true);
    try {
      await pause(300);
      const trimmed: ProxyParts = {
        protocol: parts.protocol,
        host: parts.host.trim(),
        port: parts.port.trim(),
        username: parts.username.trim(),
        password: parts.password.trim(),
      };
      const url =
        trimmed.host && isValidPort(trimmed.port) ? formatProxyUrl(trimmed, true) : savedUrl;
      if (mode === "custom") {
        const problem = customProxyProblem(
          trimmed,
          "Proxy host cannot be empty in Custom Proxy mode.",
        );
        if (problem) throw problem;
      }
      await saveSetting("proxy_mode", mode);
      await saveSetting("proxy_url", url);
      await applyProxySettings();
      setSavedUrl(url);
      showMessage("Default proxy policy saved.");
    } catch (error) {
      showMessage(`Failed: ${settingsErrorText(error)}`, "error");
    } finally {
      setSaving(false);
    }
  };

  const testPolicy = async () => {
    if (mode === "none") {
      showMessage("Proxy testing is unavailable when No Proxy (Direct) is selected.", "error");
      return;
    }
    let proxyUrl: string | null;
    if (mode === "custom") {
      const problem = customProxyProblem(parts, "Proxy host cannot be empty in Custom Proxy mode.");
      if (problem) {
        showMessage(problem, "error");
        return;
      }
      proxyUrl = formatProxyUrl(parts, true);
    } else {
      proxyUrl = savedUrl.trim() || null;
    }
    setTesting(true);
    try {
      const answer = await testProxyConnection({ proxyMode: mode, proxyUrl });
      showMessage(answer, "success", 7000);
    } catch (error) {
      showMessage(settingsErrorText(error), "error", 12000);
    } finally {
      setTesting(false);
    }
  };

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
      setForm(null);
      setFormVisible(false);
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

  const setFormField = (patch: Partial<ProfileForm>) =>
    setForm((f) => (f ? { ...f, ...patch } : f));
  const field = (id: string, label: string, input: JSX.Element) => (
    <div>
      <label class={labelClass} for={id}>
        {label}
      </label>
      {input}
    </div>
  );

  return (
    <section class="space-y-6" data-section-body="proxies">
      <div class="grid gap-4 md:grid-cols-3">
        <MetricCard
          label="Proxy Profiles"
          value={data.proxies.length}
          hint="Named reusable proxy definitions"
          icon={<Network size={18} />}
        />
        <MetricCard
          label="Account Routes"
          value={proxyAssignmentCount(data.proxyMap.entries)}
          hint="Accounts explicitly routed through a named proxy"
          icon={<Route size={18} />}
        />
        <MetricCard
          label="Notification Routes"
          value={proxyBackedChannelCount(data.channels)}
          hint="Delivery channels using a proxy profile"
          icon={<Bell size={18} />}
        />
      </div>
      <SectionHeading
        title="Proxy Policies"
        text="Set the default proxy behavior and reusable named proxies."
      />
      <div class={`${cardClass} space-y-4`} data-testid="proxy-policy">
        <h3 class="font-semibold">Default Proxy Policy</h3>
        {field(
          "proxy-mode",
          "Proxy Mode",
          <select
            id="proxy-mode"
            class={inputClass}
            value={mode}
            onChange={(e) => setMode(value(e))}
          >
            {MODES.map((m) => (
              <option key={m.value} value={m.value}>
                {m.label}
              </option>
            ))}
          </select>,
        )}
        {mode === "custom" && (
          <div class="grid gap-3 md:grid-cols-2">
            {field(
              "proxy-protocol",
              "Proxy Protocol",
              <select
                id="proxy-protocol"
                class={inputClass}
                value={parts.protocol}
                onChange={(e) => set({ protocol: value(e) })}
              >
                {PROXY_PROTOCOLS.map((p) => (
                  <option key={p.value} value={p.value}>
                    {p.label}
                  </option>
                ))}
              </select>,
            )}
            {field(
              "proxy-host",
              "Host",
              <input
                id="proxy-host"
                class={inputClass}
                placeholder="192.0.2.20"
                value={parts.host}
                onInput={(e) => set({ host: value(e) })}
              />,
            )}
            {field(
              "proxy-port",
              "Port",
              <input
                id="proxy-port"
                type="number"
                min="1"
                max="65535"
                class={inputClass}
                placeholder="18794"
                value={parts.port}
                onInput={(e) => set({ port: value(e) })}
              />,
            )}
            {field(
              "proxy-user",
              "Username (Optional)",
              <input
                id="proxy-user"
                class={inputClass}
                placeholder="proxy-user"
                value={parts.username}
                onInput={(e) => set({ username: value(e) })}
              />,
            )}
            {field(
              "proxy-password",
              "Password (Optional)",
              <RevealInput
                id="proxy-password"
                value={parts.password}
                onInput={(text: string) => set({ password: text })}
                placeholder="proxy-password"
                visible={passwordVisible}
                onToggle={() => setPasswordVisible(!passwordVisible)}
                titles={["Show password", "Hide password"]}
              />,
            )}
            <div class="text-xs text-slate-500 md:col-span-2">
              <p>
                <b>SOCKS5H</b> resolves DNS on the proxy side and is safer for restricted networks.
              </p>
              <p>
                <b>SOCKS5</b> resolves DNS locally first. Use it only when local DNS routing is
                required.
              </p>
              {parts.host && parts.port && (
                <p>
                  Saved as: <code data-testid="proxy-saved-as">{formatProxyUrl(parts, false)}</code>
                </p>
              )}
              {parts.username && <p>Authentication: enabled ({parts.username})</p>}
            </div>
          </div>
        )}
        <div class="flex flex-wrap items-center gap-2">
          <button
            type="button"
            class={secondaryButton}
            disabled={saving || testing || mode === "none"}
            onClick={testPolicy}
          >
            {testing ? <Spinner /> : <PlugZap size={16} />}
            {testing ? "Testing..." : "Test Proxy"}
          </button>
          <button type="button" class={primaryButton} disabled={saving} onClick={savePolicy}>
            {saving ? <Spinner /> : <Save size={16} />}
            Save Default Policy
          </button>
          {mode === "none" && (
            <span class="text-xs text-slate-500">
              Test Proxy is disabled in No Proxy (Direct) mode.
            </span>
          )}
        </div>
      </div>
      <div class={`${cardClass} space-y-3`}>
        <SectionHeading
          title="Named Proxy Profiles"
          actions={
            <button
              type="button"
              class={primaryButton}
              onClick={() => {
                setFormVisible(false);
                setForm(emptyProfileForm());
              }}
            >
              <Plus size={16} /> Add Proxy
            </button>
          }
        />
        {data.proxies.length === 0 ? (
          <p class="text-sm text-slate-500">No named proxy profiles yet.</p>
        ) : (
          <ul class="divide-y divide-slate-100 dark:divide-slate-800">
            {data.proxies.map((profile) => (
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
                    disabled={testingProfile !== null}
                    onClick={() => void testProfile(profile)}
                  >
                    {testingProfile === profile.id ? <Spinner /> : <PlugZap size={14} />}
                    {testingProfile === profile.id ? "Testing..." : "Test Proxy"}
                  </button>
                  <EditDeleteButtons
                    name={profile.name}
                    onEdit={() => {
                      setFormVisible(false);
                      setForm({
                        ...emptyProfileForm(),
                        ...profileParts(profile),
                        id: profile.id,
                        name: profile.name,
                        storedPassword: !!profile.has_auth_password,
                        storedEndpoint: endpointKey(profileParts(profile)),
                      });
                    }}
                    onDelete={() => deleteProfile(profile)}
                  />
                </div>
              </li>
            ))}
          </ul>
        )}
      </div>
      {form && (
        <Modal
          isOpen
          onClose={() => {
            setForm(null);
            setFormVisible(false);
          }}
          title={form.id ? "Edit Proxy" : "Add Proxy"}
          footer={
            <>
              <button
                type="button"
                class={secondaryButton}
                onClick={() => {
                  setForm(null);
                  setFormVisible(false);
                }}
              >
                Cancel
              </button>
              <button
                type="button"
                class={primaryButton}
                disabled={savingProfile}
                onClick={saveProfile}
              >
                {savingProfile && <Spinner />}
                Save Proxy
              </button>
            </>
          }
        >
          <div class="space-y-2" data-testid="proxy-editor">
            <input
              class={inputClass}
              aria-label="Proxy Name"
              placeholder="Proxy Name (e.g. Office SOCKS)"
              value={form.name}
              onInput={(e) => setFormField({ name: value(e) })}
            />
            <select
              class={inputClass}
              aria-label="Protocol"
              value={form.protocol}
              onChange={(e) => setFormField({ protocol: value(e) })}
            >
              {PROXY_PROTOCOLS.map((p) => (
                <option key={p.value} value={p.value}>
                  {p.label}
                </option>
              ))}
            </select>
            <input
              class={inputClass}
              aria-label="Host"
              placeholder="Host"
              value={form.host}
              onInput={(e) => setFormField({ host: value(e) })}
            />
            <input
              class={inputClass}
              type="number"
              min="1"
              max="65535"
              aria-label="Port"
              placeholder="Port"
              value={form.port}
              onInput={(e) => setFormField({ port: value(e) })}
            />
            <input
              class={inputClass}
              aria-label="Username (Optional)"
              placeholder="Username (Optional)"
              value={form.username}
              onInput={(e) => setFormField({ username: value(e) })}
            />
            <RevealInput
              label="Password (Optional)"
              value={form.password}
              onInput={(text: string) => setFormField({ password: text })}
              placeholder={
                form.storedPassword
                  ? "Password (Optional, stored; leave empty to keep)"
                  : "Password (Optional)"
              }
              visible={formVisible}
              onToggle={() => setFormVisible(!formVisible)}
              titles={["Show password", "Hide password"]}
            />
          </div>
        </Modal>
      )}
    </section>
  );
}
