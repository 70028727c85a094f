import { useEffect, useRef, useState } from "preact/hooks";
import {
  dataFileStatusEvent,
  getDataFileStatus,
  type DataFileStatus,
} from "../bridge/commands/dataFile";
import { listen } from "../shared/event";

/**
 * The data file's status as the start-up reports it, and how many times the file opened after
 * a wait for another program's lock: the screens, whose loads failed meanwhile, start afresh
 * each time.
 */
export function useDataFileStatus() {
  const [status, setStatus] = useState<DataFileStatus | null>(null);
  const [reopened, setReopened] = useState(0);
  const last = useRef<DataFileStatus["state"] | null>(null);

  useEffect(() => {
    let active = true;
    let heard = false;
    let stop: (() => void) | null = null;
    const take = (next: DataFileStatus) => {
      if (!active || !next || typeof next.state !== "string") return;
      if (last.current === "waiting" && next.state === "open") setReopened((n) => n + 1);
      last.current = next.state;
      setStatus(next);
    };
    listen<DataFileStatus>(dataFileStatusEvent, ({ payload }) => {
      heard = true;
      take(payload);
    }).then((unlisten) => (active ? (stop = unlisten) : unlisten()));
    // An event heard before the answer is newer than it.
    getDataFileStatus()
      .then((answer) => heard || take(answer))
      .catch((error) => console.warn("Cannot read the data file's status:", error));
    return () => {
      active = false;
      stop?.();
    };
  }, []);

  return { status, reopened };
}
