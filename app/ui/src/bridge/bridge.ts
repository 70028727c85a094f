// The page's one door to the back end. The program's window injects `window.__veydrin` before
// any page script runs; without it (the UI test harness) the page talks HTTP to the origin that
// served it.

export type EventHandler = (payload: unknown) => void;
export type Unlisten = () => void;

export interface Bridge {
  /** Resolves with the command's JSON result; rejects with its error text. */
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** Subscribes to a back-end event; the handler receives the event's JSON payload. */
  listen(event: string, handler: EventHandler): Unlisten | Promise<Unlisten>;
  /** The application version of the build configuration. */
  appVersion(): Promise<string>;
}

/** What the program's window injects (see platform/web_window.h). */
export interface NativeBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  listen(
    event: string,
    handler: (message: { event: string; payload: unknown }) => void,
  ): Promise<Unlisten>;
  emit(event: string, payload?: unknown): Promise<unknown>;
  version(): Promise<string>;
}

declare global {
  interface Window {
    __veydrin?: NativeBridge;
  }
}
