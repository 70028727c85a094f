import { useEffect, useState } from "preact/hooks";
import { clearScanResults, getScanResults, replaceScanResults } from "../../bridge/commands/scan";
import { getSetting, saveSetting } from "../../bridge/commands/settings";
import { errorText } from "../../bridge/ipc";
import { isDemoMode, storageKeys } from "../../shell/preferences";
import type { Notice } from "../../shared/useTimedMessage";

// The live findings saved before demo mode replaced them, restored on leaving it.
const SNAPSHOT_KEY = "demo_backup_scan_results_v1";

const setDemoFlag = (on: boolean) => {
  try {
    if (on) localStorage.setItem(storageKeys.demoMode, "true");
    else localStorage.removeItem(storageKeys.demoMode);
  } catch {
    // Storage refused: the flag lives in memory for this screen.
  }
};

/**
 * Demo mode and the snapshot of the live findings taken on entering it. `wizardDemo` is whether
 * the scan dialog runs a demo scan.
 */
export function useDemoMode(showNotice: (notice: Notice) => void) {
  const [demoMode, setDemoMode] = useState(isDemoMode);
  const [hasSnapshot, setHasSnapshot] = useState(false);
  const [wizardDemo, setWizardDemo] = useState(isDemoMode);

  useEffect(() => {
    getSetting(SNAPSHOT_KEY)
      .then((text) => setHasSnapshot(Boolean(text?.trim())))
      .catch(() => setHasSnapshot(false));
  }, []);

  const leaveDemo = () => {
    setDemoFlag(false);
    setDemoMode(false);
    setWizardDemo(false);
  };

  /** Saves the live findings (once) and turns demo mode on; false when the snapshot failed. */
  const enterDemo = async () => {
    try {
      const stored = await getSetting(SNAPSHOT_KEY);
      if (!stored?.trim()) {
        const findings = await getScanResults();
        await saveSetting(SNAPSHOT_KEY, JSON.stringify(findings ?? []));
      }
      setHasSnapshot(true);
    } catch (error) {
      showNotice({ kind: "error", text: `Failed to create demo snapshot: ${errorText(error)}` });
      return false;
    }
    setDemoFlag(true);
    setDemoMode(true);
    return true;
  };

  /** A live scan replaced the findings: the snapshot is stale. */
  const dropSnapshot = () => {
    saveSetting(SNAPSHOT_KEY, "").catch((error) =>
      console.error("Failed to clear demo backup", error),
    );
    setHasSnapshot(false);
    leaveDemo();
  };

  /** Puts the saved live findings back; false (with a notice) when that failed. */
  const restoreSnapshot = async () => {
    let restored = false;
    try {
      const text = await getSetting(SNAPSHOT_KEY);
      if (text?.trim()) {
        let resources: unknown;
        try {
          resources = JSON.parse(text);
        } catch {
          throw "Saved pre-demo snapshot is invalid.";
        }
        await replaceScanResults(resources);
        await saveSetting(SNAPSHOT_KEY, "");
        restored = true;
      }
    } catch (error) {
      showNotice({
        kind: "error",
        text: `Failed to restore previous state: ${errorText(error)}`,
      });
      return false;
    }
    leaveDemo();
    setHasSnapshot(false);
    showNotice({
      kind: "success",
      text: restored
        ? "Restored your pre-demo scan state."
        : "No previous snapshot found. Demo mode has been cleared.",
    });
    return true;
  };

  /** Clears every finding and the snapshot; false (with a notice) when that failed. */
  const clearData = async () => {
    try {
      await clearScanResults();
      leaveDemo();
      setHasSnapshot(false);
      await saveSetting(SNAPSHOT_KEY, "");
      showNotice({ kind: "success", text: "All scan results were cleared." });
      return true;
    } catch (error) {
      showNotice({ kind: "error", text: `Failed to clear data: ${errorText(error)}` });
      return false;
    }
  };

  return {
    demoMode,
    hasSnapshot,
    wizardDemo,
    setWizardDemo,
    leaveDemo,
    enterDemo,
    dropSnapshot,
    restoreSnapshot,
    clearData,
  };
}
