import { useEffect, useRef, useState } from "preact/hooks";
import { presetOfPolicy, type PresetKey } from "../scanPresets";
import type { AccountEntry } from "./useScanTargets";

/** The flagging preset and connection timeout, taken from the first chosen saved account. */
export function useScanStrategy(entries: readonly AccountEntry[], selection: readonly string[]) {
  const [timeout, setTimeoutSeconds] = useState(10);
  const [preset, setPreset] = useState<PresetKey>("standard");
  const latestEntries = useRef(entries);
  latestEntries.current = entries;

  useEffect(() => {
    const first = latestEntries.current.find((entry) => entry.id === selection[0]);
    if (!first?.saved) return;
    if (first.timeout_seconds) setTimeoutSeconds(first.timeout_seconds);
    if (first.policy_custom) {
      const chosen = presetOfPolicy(first.policy_custom);
      if (chosen) setPreset(chosen);
    }
  }, [selection]);

  return { timeout, setTimeoutSeconds, preset, setPreset };
}

export type ScanStrategy = ReturnType<typeof useScanStrategy>;
