import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { inProgramWindow } from "../bridge/ipc";
import { trackEvent } from "../bridge/commands/usage";
import { DEFAULT_NAVIGATION_ID, normalizeNavigationId, type NavigationId } from "./navigation";
import { DataFileGate } from "./DataFileGate";
import { applyStoredAppearance } from "./preferences";
import { ScreenArea } from "./ScreenArea";
import { Sidebar } from "./Sidebar";
import { firstScreenLoaded } from "./useScreenModule";
import { TopBar } from "./TopBar";

export type NavigationFilter = Record<string, unknown> | null;
export type Navigate = (id: string, filter?: NavigationFilter) => void;

// Below this width the shell shows its advisory; index.html keeps the same figure (its copy of
// the first screen stands only at this width and above).
const NARROW_WIDTH = 1200;

declare global {
  interface Window {
    __veydrinTest?: { navigate: Navigate };
  }
}

function trackView(tab: string): void {
  firstScreenLoaded
    .then(() => trackEvent("app_view_tab", { tab }))
    .catch((error) => console.error("Failed to record the view:", error));
}

export function AppShell() {
  const [view, setView] = useState<{ id: string; filter: NavigationFilter }>({
    id: DEFAULT_NAVIGATION_ID,
    filter: null,
  });
  const [narrow, setNarrow] = useState(() => window.innerWidth < NARROW_WIDTH);
  const main = useRef<HTMLElement>(null);
  const currentId = useRef(view.id);
  // The entry a navigation moved to, until its screen's heading has taken the focus; and the
  // entry the screen area shows, set once its render is in the page (until then the heading
  // found may be the old screen's).
  const headingDue = useRef<string | null>(null);
  const shownId = useRef(view.id);

  const navigate = useCallback<Navigate>((rawId, filter) => {
    const id = normalizeNavigationId(rawId);
    if (id !== currentId.current) {
      currentId.current = id;
      headingDue.current = id;
      main.current?.scrollTo({ top: 0, left: 0, behavior: "instant" });
    }
    setView({ id, filter: filter ?? null });
  }, []);

  // After a navigation the focus moves to the new screen's heading as soon as it shows (a screen
  // may show it only once its data has loaded), so that keyboard and screen-reader users start
  // there, not at the top of the page. Focus the user already put into the screen stays. A screen
  // that redraws its heading (a loading state giving way to the loaded one) drops the focus to
  // the page body: until the user next clicks or presses a key, it goes back to the heading.
  const headingHeld = useRef(false);
  const focusHeading = useCallback(() => {
    const area = main.current;
    if (!area) return;
    const at = document.activeElement;
    const dropped = !at || at === document.body;
    const moved = headingDue.current !== null && headingDue.current === shownId.current;
    if (!moved && !(headingHeld.current && dropped)) return;
    const heading = area.querySelector<HTMLElement>("[data-screen] h1");
    if (!heading) return;
    if (!dropped && area.contains(at)) {
      headingDue.current = null;
      return;
    }
    // A heading takes the focus only when asked to: one not marked so is marked here. A heading
    // not yet shown takes no focus: the next change of the screen tries again.
    if (!heading.hasAttribute("tabindex")) heading.tabIndex = -1;
    heading.focus({ preventScroll: true });
    if (document.activeElement !== heading) return;
    headingDue.current = null;
    headingHeld.current = true;
  }, []);

  useLayoutEffect(() => {
    shownId.current = view.id;
    focusHeading();
  }, [view.id]);

  useEffect(() => {
    const area = main.current;
    if (!area) return;
    const observer = new MutationObserver(focusHeading);
    observer.observe(area, { childList: true, subtree: true });
    const release = () => (headingHeld.current = false);
    document.addEventListener("pointerdown", release, true);
    document.addEventListener("keydown", release, true);
    return () => {
      observer.disconnect();
      document.removeEventListener("pointerdown", release, true);
      document.removeEventListener("keydown", release, true);
    };
  }, []);

  useEffect(() => {
    // Browser tests drive navigation the way screens do; the program's window has no such hook.
    if (!inProgramWindow()) window.__veydrinTest = { navigate };
    applyStoredAppearance();
    const onResize = () => setNarrow(window.innerWidth < NARROW_WIDTH);
    onResize();
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);

  // The first stop of the keyboard, past the side bar's entries to the screen shown: its
  // heading when it has one, else the screen area.
  const skipToScreen = (event: Event) => {
    event.preventDefault();
    const area = main.current;
    if (!area) return;
    const target = area.querySelector<HTMLElement>("[data-screen] h1") ?? area;
    if (!target.hasAttribute("tabindex")) target.tabIndex = -1;
    target.focus();
  };

  // Once at start for the default view, then on every change of the navigation id.
  useEffect(() => trackView(view.id), [view.id]);

  return (
    <div class="vdn-app-shell flex h-screen w-full overflow-hidden text-slate-800 dark:text-slate-200">
      <a
        href="#vdn-main"
        onClick={skipToScreen}
        class="sr-only rounded-lg bg-indigo-700 px-4 py-2 text-sm font-semibold text-white focus:not-sr-only focus:fixed focus:top-3 focus:left-3 focus:z-50"
      >
        Skip to main content
      </a>
      <Sidebar currentId={view.id} onNavigate={navigate} />
      <main id="vdn-main" ref={main} class="vdn-app-main relative min-w-0 flex-1 overflow-auto">
        <TopBar />
        {narrow && (
          <div
            class="vdn-viewport-advisory border-b border-amber-200 bg-amber-50 px-8 py-2 text-xs font-medium text-amber-800 dark:border-amber-900/60 dark:bg-amber-950/40 dark:text-amber-200"
            role="status"
          >
            Best experience starts at 1200px width. Expand the window or switch to full-screen for
            dense audit workflows.
          </div>
        )}
        <DataFileGate>
          {(generation) => (
            <ScreenArea
              key={generation}
              id={view.id as NavigationId}
              filter={view.filter}
              navigate={navigate}
            />
          )}
        </DataFileGate>
      </main>
    </div>
  );
}
