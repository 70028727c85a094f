import { render } from "preact";
import { AppShell } from "./shell/AppShell";
import { ErrorBoundary } from "./shell/ErrorBoundary";
import { DEFAULT_NAVIGATION_ID } from "./shell/navigation";
import { screenLoaders, screenOf } from "./shell/screens";
import { loadScreen } from "./shell/useScreenModule";
import "./styles.css";

// The first screen's module is requested before the shell renders, not after its first paint;
// a failure shows when the screen area asks for the module again.
loadScreen(screenLoaders[screenOf[DEFAULT_NAVIGATION_ID]]).catch(() => {});

render(
  <ErrorBoundary>
    <AppShell />
  </ErrorBoundary>,
  document.getElementById("root")!,
);
requestAnimationFrame(() => {
  document.getElementById("boot-screen")?.remove();
  performance.mark("vdn-shell-rendered");
});
