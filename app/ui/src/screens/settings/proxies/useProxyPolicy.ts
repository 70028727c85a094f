import { useLayoutEffect, useState } from "preact/hooks";
import { applyProxySettings, testProxyConnection } from "../../../bridge/commands/proxies";
import { saveSetting } from "../../../bridge/commands/settings";
import { pause, settingsErrorText } from "../model";
import { formatProxyUrl, isValidPort, parseProxyUrl, type ProxyParts } from "../proxyUrl";
import type { SectionProps } from "../section";
import { customProxyProblem } from "./proxyForm";

/** The default proxy policy: its mode and custom proxy, saved and tested from the form. */
export function useProxyPolicy({
  stored,
  showMessage,
}: Pick<SectionProps, "stored" | "showMessage">) {
  const [mode, setMode] = useState<string>("none");
  const [parts, setParts] = useState<ProxyParts>(parseProxyUrl(""));
  const [savedUrl, setSavedUrl] = useState("");
  const [passwordVisible, setPasswordVisible] = useState(false);
  const [saving, setSaving] = useState(false);
  const [testing, setTesting] = useState(false);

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

  return {
    mode,
    setMode,
    parts,
    set,
    passwordVisible,
    togglePassword: () => setPasswordVisible(!passwordVisible),
    saving,
    testing,
    savePolicy,
    testPolicy,
  };
}

export type ProxyPolicy = ReturnType<typeof useProxyPolicy>;
