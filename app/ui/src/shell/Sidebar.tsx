import { Circle } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { appVersion } from "../bridge/ipc";
import { firstScreenLoaded } from "./useScreenModule";
import { AppIcon } from "./AppIcon";
import { navigationGroups } from "./navigation";

const tileStyles = {
  plain: [
    "border-slate-200 dark:border-slate-800",
    "text-slate-900 dark:text-slate-100",
    "text-slate-500 dark:text-slate-400",
  ],
  emerald: [
    "border-emerald-200 bg-emerald-50 dark:border-emerald-900 dark:bg-emerald-950/40",
    "text-emerald-700 dark:text-emerald-300",
    "text-emerald-700 dark:text-emerald-400/80",
  ],
};

function BrandTile({
  title,
  caption,
  emerald,
}: {
  title: string;
  caption: string;
  emerald?: boolean;
}) {
  const [frame, heading, small] = tileStyles[emerald ? "emerald" : "plain"];
  return (
    <div class={`rounded-lg border px-2.5 py-1.5 ${frame}`}>
      <div class={`text-sm font-semibold ${heading}`}>{title}</div>
      <div class={`text-[0.65rem] whitespace-nowrap ${small}`}>{caption}</div>
    </div>
  );
}

interface SidebarProps {
  currentId: string;
  onNavigate: (id: string) => void;
}

export function Sidebar({ currentId, onNavigate }: SidebarProps) {
  const [version, setVersion] = useState<string | null>(null);

  useEffect(() => {
    let active = true;
    firstScreenLoaded.then(appVersion).then(
      (value) => active && setVersion(value),
      (error) => console.error("Failed to read the application version:", error),
    );
    return () => {
      active = false;
    };
  }, []);

  return (
    <aside class="vdn-app-sidebar flex h-full w-64 shrink-0 flex-col border-r border-slate-200 bg-white/80 dark:border-slate-800 dark:bg-slate-950/80">
      <div class="vdn-brand flex items-center gap-3 px-5 pt-4 pb-3">
        <AppIcon class="size-10 shrink-0" />
        <span class="text-lg font-semibold tracking-tight text-slate-900 dark:text-white">
          Veydrin
        </span>
      </div>
      <div class="vdn-brand-tiles grid grid-cols-2 gap-2 px-4 pb-3">
        <BrandTile title="Local" caption="Data boundary" />
        <BrandTile title="Active" caption="Review mode" emerald />
      </div>
      <nav class="min-h-0 flex-1 overflow-y-auto px-3" aria-label="Main">
        {navigationGroups.map((group) => (
          <div key={group.title} class="mb-3">
            <div class="px-3 pb-1 text-[0.68rem] font-semibold tracking-wider text-slate-500 uppercase dark:text-slate-400">
              {group.title}
            </div>
            {group.entries.map(({ id, label, icon: Icon }) => {
              const current = id === currentId;
              return (
                <button
                  key={id}
                  type="button"
                  data-nav-id={id}
                  aria-current={current ? "page" : undefined}
                  onClick={() => onNavigate(id)}
                  class={`vdn-menu-item flex w-full items-center gap-3 rounded-lg px-3 py-1.5 text-left text-sm transition-colors ${
                    current
                      ? "bg-slate-900 text-white dark:bg-teal-500/15 dark:text-teal-200"
                      : "text-slate-600 hover:bg-slate-100 hover:text-slate-900 dark:text-slate-400 dark:hover:bg-slate-900 dark:hover:text-slate-100"
                  }`}
                >
                  <Icon size={16} class="vdn-menu-icon shrink-0" />
                  <span class="vdn-menu-label truncate">{label}</span>
                </button>
              );
            })}
          </div>
        ))}
      </nav>
      <div class="m-3 rounded-xl border border-slate-200 bg-slate-50 p-3 text-xs dark:border-slate-800 dark:bg-slate-900/60">
        <span class="inline-flex items-center gap-1 rounded-full bg-emerald-100 px-2 py-0.5 font-semibold text-emerald-700 dark:bg-emerald-900/50 dark:text-emerald-300">
          <Circle size={8} class="fill-current" />
          Local
        </span>
        <p class="mt-2 text-slate-600 dark:text-slate-400">
          Credentials, scan evidence, and exports remain operator-controlled.
        </p>
        <div class="mt-2 flex justify-between text-slate-500 dark:text-slate-400">
          <span>Version</span>
          <span data-testid="app-version" class="font-mono">
            v{version ?? "..."}
          </span>
        </div>
      </div>
    </aside>
  );
}
