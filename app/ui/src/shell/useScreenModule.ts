import type { ComponentType } from "preact";
import { useEffect, useState } from "preact/hooks";
import type { ScreenLoader } from "./screens";

const loaded = new Map<ScreenLoader, ComponentType<any>>();
const loading = new Map<ScreenLoader, Promise<ComponentType<any>>>();

let markShown: () => void = () => {};
/**
 * Resolves once the first screen's module has arrived: start-up work that the first screen does
 * not need to draw (the version, the usage event of the first view) waits for it, so that in the
 * program's window the screen's module is not queued behind it.
 */
export const firstScreenLoaded = new Promise<void>((resolve) => (markShown = resolve));

/**
 * Starts loading a screen module (once); the start script calls it for the first screen, whose
 * component it already holds (`bundled`: the module came with the start script's own chunk).
 */
export function loadScreen(
  loader: ScreenLoader,
  bundled?: ComponentType<any>,
): Promise<ComponentType<any>> {
  let pending = loading.get(loader);
  if (!pending) {
    if (bundled) loaded.set(loader, bundled);
    pending = bundled
      ? Promise.resolve(bundled)
      : loader().then((module) => {
          loaded.set(loader, module.default);
          return module.default;
        });
    // A module that failed to load lets the start-up work go on too.
    pending.then(markShown, markShown);
    loading.set(loader, pending);
  }
  return pending;
}

/**
 * The component of a lazily loaded screen module, or null while it loads. A module that fails to
 * load is thrown during render so that the error boundary shows it.
 */
export function useScreenModule(loader: ScreenLoader | null): ComponentType<any> | null {
  const [, setVersion] = useState(0);
  const [failure, setFailure] = useState<unknown>(null);
  const component = loader ? (loaded.get(loader) ?? null) : null;

  // Also when the module arrived between this render and its effect (the start script requests
  // the first screen early): the promise has settled, and the next render shows the screen.
  useEffect(() => {
    if (!loader || component) return;
    let active = true;
    loadScreen(loader).then(
      () => active && setVersion((v) => v + 1),
      (error) => {
        loading.delete(loader);
        if (active) setFailure(error ?? new Error("Screen module failed to load"));
      },
    );
    return () => {
      active = false;
    };
  }, [loader, component]);

  if (failure) throw failure;
  return component;
}
