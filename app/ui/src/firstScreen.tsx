import { render } from "preact";
import { AppShell } from "./shell/AppShell";
import Dashboard from "./screens/Dashboard";
import { ErrorBoundary } from "./shell/ErrorBoundary";
import { DEFAULT_NAVIGATION_ID } from "./shell/navigation";
import { screenLoaders, screenOf } from "./shell/screens";
import { loadScreen } from "./shell/useScreenModule";

/** The page's root: the shell with its first screen. */
export function FirstScreen() {
  return (
    <ErrorBoundary>
      <AppShell />
    </ErrorBoundary>
  );
}

// The first screen (the dashboard) comes with the start script's own chunk, its modules requested
// with the page rather than once that script has run; the shell renders once it is at hand, so
// its first frame already holds the screen, with no frame of "Loading workspace..." on the way.
// Should the first screen ever be another, its module is requested here before the shell renders:
// a failure shows when the screen area asks for it again, a slow module shows "Loading
// workspace..." meanwhile.
const firstScreenName = screenOf[DEFAULT_NAVIGATION_ID];
export const firstScreenModule = loadScreen(
  screenLoaders[firstScreenName],
  firstScreenName === "Dashboard" ? Dashboard : undefined,
);

/**
 * The markup of the shell's first render (the dashboard with no figures yet), for the build to
 * write into index.html. Rendered into `container` of a document standing in for the window and
 * taken down at once, before any effect runs (nothing is asked of the back end).
 */
export async function firstScreenMarkup(container: HTMLElement): Promise<string> {
  await firstScreenModule;
  render(<FirstScreen />, container);
  const markup = container.innerHTML;
  render(null, container);
  return markup;
}
