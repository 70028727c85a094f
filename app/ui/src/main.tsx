import { render } from "preact";
import { AppShell } from "./shell/AppShell";
import Dashboard from "./screens/Dashboard";
import { ErrorBoundary } from "./shell/ErrorBoundary";
import { DEFAULT_NAVIGATION_ID } from "./shell/navigation";
import { screenLoaders, screenOf } from "./shell/screens";
import { loadScreen } from "./shell/useScreenModule";
import "./styles.css";

// The longest the shell waits for the first screen's module before it renders without it.
const FIRST_SCREEN_WAIT_MS = 1000;

function renderShell() {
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
}

// The first screen (the dashboard) comes with this script's own chunk, its modules requested with
// the page rather than once this script has run; the shell renders once it is at hand, so its
// first frame already holds the screen, with no frame of "Loading workspace..." on the way.
// Should the first screen ever be another, its module is requested here before the shell renders:
// a failure shows when the screen area asks for it again, a slow module shows "Loading
// workspace..." meanwhile.
const firstScreenName = screenOf[DEFAULT_NAVIGATION_ID];
const firstScreen = loadScreen(
  screenLoaders[firstScreenName],
  firstScreenName === "Dashboard" ? Dashboard : undefined,
);
Promise.race([
  firstScreen,
  new Promise((resolve) => setTimeout(resolve, FIRST_SCREEN_WAIT_MS)),
]).then(renderShell, renderShell);
