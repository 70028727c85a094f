import type { Bridge, NativeBridge } from "./bridge";

/** The bridge of the program's own window (a WebKitGTK script message handler). */
export function windowBridge(native: NativeBridge): Bridge {
  return {
    invoke: (command, args) => native.invoke(command, args),
    listen: (event, handler) => native.listen(event, (message) => handler(message?.payload)),
    appVersion: async () => String(await native.version()),
  };
}
