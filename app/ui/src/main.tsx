import { render } from "preact";
import { AppShell } from "./shell/AppShell";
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

// The first screen's module is requested before the shell renders, and the shell renders once it
// has arrived: its first frame then already holds the screen, with no frame of "Loading
// workspace..." to lay out and paint on the way. A failure shows when the screen area asks for
// the module again; a slow module shows "Loading workspace..." meanwhile.
const firstScreen = loadScreen(screenLoaders[screenOf[DEFAULT_NAVIGATION_ID]]);
Promise.race([
  firstScreen,
  new Promise((resolve) => setTimeout(resolve, FIRST_SCREEN_WAIT_MS)),
]).then(renderShell, renderShell);
