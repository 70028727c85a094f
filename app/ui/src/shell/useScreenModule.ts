import type { ComponentType } from "preact";
import { useEffect, useState } from "preact/hooks";
import type { ScreenLoader } from "./screens";

const loaded = new Map<ScreenLoader, ComponentType<any>>();

/**
 * The component of a lazily loaded screen module, or null while it loads. A module that fails to
 * load is thrown during render so that the error boundary shows it.
 */
export function useScreenModule(loader: ScreenLoader | null): ComponentType<any> | null {
  const [, setVersion] = useState(0);
  const [failure, setFailure] = useState<unknown>(null);

  useEffect(() => {
    if (!loader || loaded.has(loader)) return;
    let active = true;
    loader().then(
      (module) => {
        loaded.set(loader, module.default);
        if (active) setVersion((v) => v + 1);
      },
      (error) => active && setFailure(error ?? new Error("Screen module failed to load")),
    );
    return () => {
      active = false;
    };
  }, [loader]);

  if (failure) throw failure;
  return loader ? (loaded.get(loader) ?? null) : null;
}
