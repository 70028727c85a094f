import type { NavigationFilter, Navigate } from "./AppShell";
import { settingsPages, type NavigationId } from "./navigation";
import { screenLoaders, screenOf } from "./screens";
import { useScreenModule } from "./useScreenModule";

interface ScreenAreaProps {
  id: NavigationId;
  filter: NavigationFilter;
  navigate: Navigate;
}

function screenProps(id: NavigationId, filter: NavigationFilter, navigate: Navigate) {
  const settings = settingsPages[id];
  if (settings) return { ...settings, showTabStrip: false };
  switch (screenOf[id]) {
    case "Dashboard":
    case "SettingsHubScreen":
    case "SupportHubScreen":
      return { onNavigate: navigate };
    case "ResourcesTable":
    case "LogsScreen":
      return { initialFilter: filter ?? undefined };
    default:
      return {};
  }
}

/** Shows the one screen of the current navigation id; an unknown id shows nothing. */
export function ScreenArea({ id, filter, navigate }: ScreenAreaProps) {
  const name = Object.hasOwn(screenOf, id) ? screenOf[id] : null;
  const Screen = useScreenModule(name ? screenLoaders[name] : null);
  if (!name) return null;
  if (!Screen) {
    return (
      <div class="flex min-h-[calc(100vh-4rem)] items-center justify-center bg-slate-50 text-sm font-medium text-slate-500 dark:text-slate-400 dark:bg-slate-900">
        Loading workspace...
      </div>
    );
  }
  // Keyed by id: another entry, even of the same screen, starts that screen afresh.
  return <Screen key={id} {...screenProps(id, filter, navigate)} />;
}
