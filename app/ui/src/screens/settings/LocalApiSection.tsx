import { AlertTriangle, Globe, RefreshCw, Server, Shield } from "lucide-preact";
import { useLayoutEffect, useState } from "preact/hooks";
import { saveSetting } from "../../bridge/commands/settings";
import { MetricCard } from "../../components/MetricCard";
import {
  cardClass,
  inputClass,
  labelClass,
  primaryButton,
  SecretInput,
  SectionHeading,
  secondaryButton,
  Spinner,
  Switch,
  value,
} from "./controls";
import {
  isLoopbackHost,
  normalizeApiPort,
  parseBooleanSetting,
  sanitizePortInput,
  pause,
  settingsErrorText,
} from "./model";
import type { SectionProps } from "./section";

/** "vdn_" and 32 lower-case hex digits of a random version-4 UUID, from the platform's CSPRNG. */
export function generateApiAccessToken(): string {
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  return `vdn_${Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("")}`;
}

/** The token's problem, or null when it may be stored. */
export function apiTokenProblem(token: string): string | null {
  if (!token) return "API Access Token cannot be empty.";
  if (token.length < 24) return "API Access Token must be at least 24 characters.";
  if (/\s/.test(token)) return "API Access Token cannot contain whitespace.";
  return null;
}

export function LocalApiSection({ stored, showMessage }: SectionProps) {
  const [lan, setLan] = useState(true);
  const [host, setHost] = useState("0.0.0.0");
  const [port, setPort] = useState("9123");
  const [tls, setTls] = useState(true);
  const [token, setToken] = useState("");
  const [tokenVisible, setTokenVisible] = useState(false);
  const [saving, setSaving] = useState(false);
  const [proxyMode, setProxyMode] = useState("none");

  // Applied before the next paint, so the loaded values and the idle screen show together.
  useLayoutEffect(() => {
    let loadedHost = host;
    if (stored.apiPort) setPort(stored.apiPort);
    if (stored.apiHost) {
      loadedHost = stored.apiHost;
      setHost(loadedHost);
      setLan(loadedHost !== "127.0.0.1" && loadedHost !== "localhost");
    }
    if (stored.apiTls !== undefined)
      setTls(parseBooleanSetting(stored.apiTls, !isLoopbackHost(loadedHost)));
    if (stored.apiToken) setToken(stored.apiToken);
    if (stored.proxyMode) setProxyMode(stored.proxyMode);
  }, [stored]);

  const flipLan = (on: boolean) => {
    setLan(on);
    setHost(on ? "0.0.0.0" : "127.0.0.1");
  };

  const typeHost = (text: string) => {
    setHost(text);
    const lower = text.trim().toLowerCase();
    if (lower === "127.0.0.1" || lower === "localhost") setLan(false);
    else if (lower) setLan(true);
  };

  const apply = async () => {
    setSaving(true);
    try {
      await pause(600);
      const bindHost = lan ? host.trim() || "0.0.0.0" : "127.0.0.1";
      const trimmedToken = token.trim();
      const problem = apiTokenProblem(trimmedToken);
      if (problem) throw problem;
      const portNumber = Number(port.trim());
      if (!port.trim() || !Number.isInteger(portNumber) || portNumber < 1 || portNumber > 65535) {
        throw "API Listen Port must be between 1 and 65535.";
      }
      setPort(String(portNumber));
      await saveSetting("api_bind_host", bindHost);
      await saveSetting("api_port", String(portNumber));
      await saveSetting("api_tls_enabled", tls ? "1" : "0");
      await saveSetting("api_access_token", trimmedToken);
      showMessage("Local API settings saved!");
    } catch (error) {
      showMessage(`Failed: ${settingsErrorText(error)}`, "error");
    } finally {
      setSaving(false);
    }
  };

  const scheme = tls ? "https" : "http";
  return (
    <section class="space-y-6" data-section-body="network">
      <div class="grid gap-4 md:grid-cols-3">
        <MetricCard
          label="Bind Host"
          value={<span class="text-xl">{host}</span>}
          hint={lan ? "LAN access enabled" : "Local-only access"}
          icon={<Server size={18} />}
        />
        <MetricCard
          label="API Port"
          value={port}
          hint={tls ? "TLS enabled" : "TLS disabled"}
          icon={<Shield size={18} />}
        />
        <MetricCard
          label="Default Proxy Mode"
          value={proxyMode === "none" ? "Direct" : proxyMode}
          hint="Applies to outbound connectivity unless overridden"
          icon={<Globe size={18} />}
        />
      </div>
      <div class={`${cardClass} space-y-5`}>
        <SectionHeading
          title="Local API Configuration"
          text="Configure host binding, port, TLS, and access token for the local API."
        />
        <div>
          <Switch checked={lan} onChange={flipLan} label="Allow LAN API Access">
            <span class="font-medium">Allow LAN API Access</span>
          </Switch>
          <p class="mt-1 text-xs text-slate-500 dark:text-slate-400">
            {lan
              ? "Other devices on your network can call this API with a valid bearer token."
              : "Only this machine can call this API. This is the safer default when LAN access is not needed."}{" "}
            Bind Host: <code>{lan ? "0.0.0.0" : "127.0.0.1"}</code>
          </p>
        </div>
        <div class="max-w-[32rem]">
          <label class={labelClass} for="api-host">
            API Listen Host
          </label>
          <input
            id="api-host"
            class={inputClass}
            placeholder="0.0.0.0"
            value={host}
            onInput={(e) => typeHost(value(e))}
          />
          <p class="mt-1 text-xs text-slate-500 dark:text-slate-400">
            Advanced override. Typical values are 0.0.0.0 (LAN) or 127.0.0.1 (local-only).
          </p>
        </div>
        <div class="max-w-[32rem]">
          <label class={labelClass} for="api-port">
            API Listen Port
          </label>
          <input
            id="api-port"
            class={inputClass}
            inputMode="numeric"
            value={port}
            onInput={(e) => {
              const input = e.currentTarget as HTMLInputElement;
              const next = sanitizePortInput(input.value);
              input.value = next;
              setPort(next);
            }}
            onBlur={(e) => setPort(normalizeApiPort(value(e)))}
          />
          <p class="mt-1 text-xs text-slate-500 dark:text-slate-400">
            Example endpoint: <code>{`${scheme}://192.0.2.10:${port}/v1/scans`}</code>
          </p>
        </div>
        <div>
          <Switch checked={tls} onChange={setTls} label="Local API HTTPS (Self-Signed)">
            <span class="font-medium">Local API HTTPS (Self-Signed)</span>
          </Switch>
          <p class="mt-1 text-xs text-slate-500 dark:text-slate-400">
            {tls
              ? "HTTPS is enabled with a self-signed certificate. Use curl -k or trust the certificate for local scripts."
              : "HTTP is enabled. Use only in trusted networks and keep the bearer token private."}{" "}
            Protocol: <b>{tls ? "HTTPS" : "HTTP"}</b>
          </p>
        </div>
        <div class="max-w-[40rem] space-y-2">
          <div class="flex items-center justify-between">
            <span class={labelClass}>API Access Token</span>
            <button
              type="button"
              class={secondaryButton}
              onClick={() => {
                setToken(generateApiAccessToken());
                showMessage("New API token generated. Save settings and update your scripts.");
              }}
            >
              <RefreshCw size={14} /> Rotate Token
            </button>
          </div>
          <SecretInput
            name="api-token"
            value={token}
            onInput={setToken}
            placeholder="API Access Token"
            visible={tokenVisible}
            onToggle={() => setTokenVisible(!tokenVisible)}
          />
          <p class="text-xs text-slate-500 dark:text-slate-400">
            Non-local callers must send <code>Authorization: Bearer &lt;api_access_token&gt;</code>
          </p>
        </div>
        <div class="flex gap-2 rounded-lg border border-amber-300 bg-amber-50 p-3 text-sm text-amber-800 dark:border-amber-500/40 dark:bg-amber-950 dark:text-amber-200">
          <AlertTriangle size={18} class="shrink-0" />
          <div>
            <b>Restart Required</b>
            <p>
              Changes to API host, API port, API HTTPS mode, or API token settings will only take
              effect after fully restarting the application.
            </p>
          </div>
        </div>
        <button type="button" class={primaryButton} disabled={saving} onClick={apply}>
          {saving && <Spinner />}
          Apply Settings
        </button>
      </div>
    </section>
  );
}
