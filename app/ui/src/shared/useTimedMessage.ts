import { useCallback, useRef, useState } from "preact/hooks";

export interface Notice {
  kind: "success" | "error";
  text: string;
}

const NOTICE_MS = 6000;

/** A message that clears itself after six seconds unless another has replaced it. */
export function useTimedMessage<T>(sameAs: (a: T, b: T) => boolean) {
  const [message, setMessage] = useState<T | null>(null);
  const latest = useRef<T | null>(null);
  const show = useCallback((next: T) => {
    latest.current = next;
    setMessage(next);
    setTimeout(() => {
      if (latest.current === null || !sameAs(latest.current, next)) return;
      latest.current = null;
      setMessage(null);
    }, NOTICE_MS);
  }, []);
  return [message, show] as const;
}

export const sameNotice = (a: Notice, b: Notice) => a.text === b.text;
