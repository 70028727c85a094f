import { useEffect, useState } from "preact/hooks";
import { listen } from "../../../shared/event";

export interface Progress {
  current: number;
  total: number;
  message: string;
}

/** The running scan's progress as the back end reports it. */
export function useScanProgress() {
  const [progress, setProgress] = useState<Progress>({
    current: 0,
    total: 0,
    message: "Initializing...",
  });

  // Progress arrives while the dialog is closed too: a scan goes on when the dialog is closed.
  useEffect(() => {
    let stop: (() => void) | null = null;
    let active = true;
    listen<Progress>("scan-progress", ({ payload }) => payload && setProgress(payload)).then(
      (unlisten) => (active ? (stop = unlisten) : unlisten()),
    );
    return () => {
      active = false;
      stop?.();
    };
  }, []);

  return { progress, setProgress };
}
