import type { EnrichedFinding } from "../../bridge/commands/scan";
import { Modal } from "../../components/Modal";
import { UnreadScanPanel } from "../../components/UnreadScan";
import { ProgressStep } from "./scanWizard/ProgressStep";
import { ScanSteps } from "./scanWizard/ScanSteps";
import { StrategyStep } from "./scanWizard/StrategyStep";
import { TargetStep } from "./scanWizard/TargetStep";
import { useScanProgress } from "./scanWizard/useScanProgress";
import { useScanRun } from "./scanWizard/useScanRun";
import { useScanStrategy } from "./scanWizard/useScanStrategy";
import { useScanTargets } from "./scanWizard/useScanTargets";

interface ScanWizardProps {
  isOpen: boolean;
  onClose: () => void;
  onScanComplete: (findings: EnrichedFinding[]) => void;
  demoMode?: boolean;
}

/** The scan dialog: accounts, strategy and timeout, then the scan's progress. */
export function ScanWizard({ isOpen, onClose, onScanComplete, demoMode = false }: ScanWizardProps) {
  const run = useScanRun(isOpen, demoMode, onScanComplete, onClose);
  const targets = useScanTargets(isOpen, demoMode, run.clearError);
  const strategy = useScanStrategy(targets.entries, targets.selection);
  const { progress, setProgress } = useScanProgress();

  return (
    <Modal isOpen={isOpen} onClose={onClose} title="" label="Cloud Scan">
      <div data-testid="scan-wizard" class="space-y-5">
        <ScanSteps step={run.step} />
        {run.step === "select" && (
          <TargetStep targets={targets} demoMode={demoMode} onNext={run.next} />
        )}
        {run.step === "configure" && (
          <StrategyStep
            targets={targets}
            strategy={strategy}
            error={run.error}
            onBack={run.back}
            onStart={() => run.start(targets, strategy, setProgress)}
          />
        )}
        {run.step === "scanning" && <ProgressStep progress={progress} />}
        {run.step === "unread" && run.unread && (
          <div class="space-y-4">
            <UnreadScanPanel scan={run.unread} title="Scan did not complete" />
            <div class="flex justify-between">
              <button
                type="button"
                onClick={run.retry}
                class="rounded-lg border border-slate-300 px-4 py-2 text-sm dark:border-slate-700"
              >
                Back
              </button>
              <button
                type="button"
                onClick={onClose}
                class="rounded-lg bg-indigo-600 px-4 py-2 text-sm font-semibold text-white"
              >
                Close
              </button>
            </div>
          </div>
        )}
      </div>
    </Modal>
  );
}

export default ScanWizard;
