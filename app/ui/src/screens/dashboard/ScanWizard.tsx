import type { EnrichedFinding } from "../../bridge/commands/scan";
import { Modal } from "../../components/Modal";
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
    <Modal isOpen={isOpen} onClose={onClose} title="">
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
      </div>
    </Modal>
  );
}

export default ScanWizard;
