import { useEffect, useState } from "preact/hooks";
import { updateCloudProfile } from "../../../bridge/commands/accounts";
import { runScan, type EnrichedFinding, type UnreadScan } from "../../../bridge/commands/scan";
import { errorText } from "../../../bridge/ipc";
import { latestUnreadScan } from "../../../components/useCheckFailures";
import { presetPolicyText } from "../scanPresets";
import type { Progress } from "./useScanProgress";
import type { ScanStrategy } from "./useScanStrategy";
import { AWS_LOCAL, DEMO_ENTRY, type ScanTargets } from "./useScanTargets";

// "unread": the scan ended without reading any account; the dialog says why for each.
export type Step = "select" | "configure" | "scanning" | "unread";

/**
 * The wizard's step and the scan itself: the chosen saved accounts keep the strategy, then the
 * scan runs. A scan that could read none of its accounts ends on its own step with the records
 * the back end kept of it; any other failure returns to the strategy step with the back end's
 * text.
 */
export function useScanRun(
  isOpen: boolean,
  demoMode: boolean,
  onScanComplete: (findings: EnrichedFinding[]) => void,
  onClose: () => void,
) {
  const [step, setStep] = useState<Step>("select");
  const [error, setError] = useState<string | null>(null);
  const [unread, setUnread] = useState<UnreadScan | null>(null);

  useEffect(() => {
    if (!isOpen) return;
    setStep("select");
    setError(null);
    setUnread(null);
  }, [isOpen, demoMode]);

  const start = async (
    targets: ScanTargets,
    strategy: ScanStrategy,
    setProgress: (progress: Progress) => void,
  ) => {
    const { entries, selection, kubernetes, aiRuntime } = targets;
    // A start with only the AI device option scans every saved account too (an empty selection),
    // as the AI device scan screen does: every scan replaces the stored findings.
    if (!targets.anyChosen) return;
    setStep("scanning");
    setError(null);
    setProgress({ current: 0, total: 10, message: "Starting scan..." });
    for (const id of selection) {
      if (id.startsWith(AWS_LOCAL) || id === DEMO_ENTRY.id) continue;
      const entry = entries.find((candidate) => candidate.id === id);
      if (!entry) continue;
      try {
        // The credentials go back as the list gave them (masked): the back end keeps the
        // stored secret for a masked value.
        await updateCloudProfile({
          id: entry.id,
          provider: entry.provider,
          name: entry.name,
          credentials: entry.credentials ?? "",
          timeout: strategy.timeout,
          policy: presetPolicyText(strategy.preset),
          proxyProfileId: entry.proxy_profile_id ?? null,
        });
      } catch (failure) {
        console.error(`Failed to save config for ${id}`, failure);
      }
    }
    try {
      const findings = await runScan({
        awsProfile: null,
        awsRegion: null,
        selectedAccounts: demoMode ? null : selection,
        demoMode,
        includeKubernetes: kubernetes,
        kubeconfigPath: kubernetes ? targets.kubeconfigPath : null,
        kubeContext: kubernetes && targets.kubeContext.trim() ? targets.kubeContext.trim() : null,
        includeAiRuntime: aiRuntime,
      });
      onScanComplete(findings ?? []);
      onClose();
    } catch (failure) {
      const text = errorText(failure);
      // The back end keeps the records of a scan that read nothing under the text it failed with.
      const kept = await latestUnreadScan();
      if (kept && kept.error === text) {
        setUnread(kept);
        setStep("unread");
        return;
      }
      setError(text);
      setStep("configure");
    }
  };

  return {
    step,
    error,
    unread,
    clearError: () => setError(null),
    next: () => setStep("configure"),
    back: () => {
      setError(null);
      setStep("select");
    },
    /** From the end of a scan that read nothing, back to the strategy to try again. */
    retry: () => {
      setUnread(null);
      setStep("configure");
    },
    start,
  };
}
