import type { JSX } from "preact";
import { PlugZap, Save } from "lucide-preact";
import {
  cardClass,
  inputClass,
  labelClass,
  primaryButton,
  RevealInput,
  secondaryButton,
  Spinner,
  value,
} from "../controls";
import { formatProxyUrl, PROXY_PROTOCOLS } from "../proxyUrl";
import type { ProxyPolicy } from "./useProxyPolicy";

const MODES = [
  { value: "none", label: "No Proxy (Direct) (Recommended)" },
  { value: "system", label: "System Default" },
  { value: "custom", label: "Custom Proxy" },
];

const field = (id: string, label: string, input: JSX.Element) => (
  <div>
    <label class={labelClass} for={id}>
      {label}
    </label>
    {input}
  </div>
);

/** The default proxy policy's form: the mode, a custom proxy's parts, test and save. */
export function ProxyPolicyCard({ policy }: { policy: ProxyPolicy }) {
  const { mode, parts, set, saving, testing } = policy;
  return (
    <div class={`${cardClass} space-y-4`} data-testid="proxy-policy">
      <h3 class="font-semibold">Default Proxy Policy</h3>
      {field(
        "proxy-mode",
        "Proxy Mode",
        <select
          id="proxy-mode"
          class={inputClass}
          value={mode}
          onChange={(e) => policy.setMode(value(e))}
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
              visible={policy.passwordVisible}
              onToggle={policy.togglePassword}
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
          onClick={policy.testPolicy}
        >
          {testing ? <Spinner /> : <PlugZap size={16} />}
          {testing ? "Testing..." : "Test Proxy"}
        </button>
        <button type="button" class={primaryButton} disabled={saving} onClick={policy.savePolicy}>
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
  );
}
