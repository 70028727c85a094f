import type { Bridge } from "./bridge";
import { httpBridge } from "./httpBridge";
import { windowBridge } from "./windowBridge";

let active: Bridge | null = null;

function bridge(): Bridge {
  if (!active) {
    const native = typeof window !== "undefined" ? window.__veydrin : undefined;
    active = native ? windowBridge(native) : httpBridge();
  }
  return active;
}

/** Whether the page runs inside the program's own window. */
export function inProgramWindow(): boolean {
  return typeof window !== "undefined" && window.__veydrin !== undefined;
}

/** Replaces the bridge (unit tests). */
export function setBridge(next: Bridge | null): void {
  active = next;
}

/** A failure of any kind as the plain text that screens show. */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  if (error && typeof error === "object" && "message" in error) return String(error.message);
  return String(error);
}

/**
 * Runs one back-end command. Arguments use the command's argument names in lower camel case;
 * the promise rejects with the command's error text as a plain string.
 */
export async function invoke<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  try {
    return (await bridge().invoke(command, args)) as T;
  } catch (error) {
    throw errorText(error);
  }
}

export function appVersion(): Promise<string> {
  return bridge().appVersion();
}

export function bridgeListen(event: string, handler: (payload: unknown) => void) {
  return bridge().listen(event, handler);
}
