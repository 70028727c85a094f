import { useEffect, useState } from "preact/hooks";
import { updateCloudProfile } from "../../../bridge/commands/accounts";
import { runScan, type EnrichedFinding } from "../../../bridge/commands/scan";
import { errorText } from "../../../bridge/ipc";
import { presetPolicyText } from "../scanPresets";
import type { Progress } from "./useScanProgress";
import type { ScanStrategy } from "./useScanStrategy";
import { AWS_LOCAL, DEMO_ENTRY, type ScanTargets } from "./useScanTargets";

export type Step = "select" | "configure" | "scanning";

/**
 * The wizard's step and the scan itself: the chosen saved accounts keep the strategy, then the
 * scan runs; a failure returns to the strategy step with the back end's text.
 */
export function useScanRun(
  isOpen: boolean,
  demoMode: boolean,
  onScanComplete: (findings: EnrichedFinding[]) => void,
  onClose: () => void,
) {
  const [step, setStep] = useState<Step>("select");
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!isOpen) return;
    setStep("select");
    setError(null);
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
      setError(errorText(failure));
      setStep("configure");
    }
  };

  return {
    step,
    error,
    clearError: () => setError(null),
    next: () => setStep("configure"),
    back: () => {
      setError(null);
      setStep("select");
    },
    start,
  };
}
