import { Bell, Bot, Cloud, Monitor, Network, Settings, type LucideIcon } from "lucide-preact";
import { MetricCard } from "../components/MetricCard";
import { PageHeader } from "../components/PageHeader";
import { PageShell } from "../components/PageShell";

interface HubEntry {
  id: string;
  title: string;
  description: string;
  icon: LucideIcon;
}

export const hubGroups: { title: string; entries: HubEntry[] }[] = [
  {
    title: "Configuration",
    entries: [
      {
        id: "accounts",
        title: "Accounts",
        description: "Manage cloud credentials, provider imports, and scan rules per account.",
        icon: Cloud,
      },
      {
        id: "notifications",
        title: "Notifications",
        description:
          "Route scan summaries and waste alerts to Slack, Telegram, email, or webhooks.",
        icon: Bell,
      },
      {
        id: "network_proxy",
        title: "Proxy Profiles",
        description:
          "Define direct, HTTP, HTTPS, or SOCKS proxy paths for accounts and outbound notifications.",
        icon: Network,
      },
      {
        id: "preferences",
        title: "Preferences",
        description: "Control theme, font size, and reporting currency for operators and exports.",
        icon: Settings,
      },
      {
        id: "ai_settings",
        title: "AI Runtime Settings",
        description:
          "Configure local GPU runtime scan posture and optional external endpoint policy.",
        icon: Bot,
      },
      {
        id: "local_api",
        title: "Local API",
        description: "Adjust bind host, TLS, token policy, and LAN exposure for the embedded API.",
        icon: Monitor,
      },
    ],
  },
];

/** One card per configuration area, each opening that area's own screen. */
export default function SettingsHubScreen({
  onNavigate,
}: {
  onNavigate: (id: string, filter?: Record<string, unknown> | null) => void;
}) {
  const count = hubGroups.reduce((n, g) => n + g.entries.length, 0);
  return (
    <PageShell>
      <div data-screen="SettingsHubScreen" class="space-y-8">
        <PageHeader
          title="Configuration"
          subtitle="Open the exact control surface you need instead of working through one oversized settings page."
          icon={<Settings size={22} />}
        />
        <div class="grid gap-4 md:grid-cols-3">
          <MetricCard
            label="Control Surfaces"
            value={count}
            hint="Dedicated pages instead of one overloaded settings sheet."
          />
          <MetricCard
            label="Access Model"
            value="Local"
            hint="Credentials, delivery settings, and API policy stay managed on this machine."
          />
          <MetricCard
            label="Operator Goal"
            value="Clarity"
            hint="Open one operational concern at a time and make changes with less cross-screen drift."
          />
        </div>
        <div class="grid gap-4 rounded-2xl border border-slate-200 bg-white p-5 text-sm md:grid-cols-3 dark:border-slate-800 dark:bg-slate-900">
          {[
            [
              "Start Here",
              "Configure Accounts first, then route Notifications, then apply Proxy or Local API policy if your environment requires it.",
            ],
            [
              "Change Scope",
              "Each page isolates one configuration domain so operators do not mix delivery, credentials, and network controls in one session.",
            ],
            [
              "Recommended Order",
              "Validate one account locally, confirm notifications, then widen coverage across the rest of your cloud estate.",
            ],
          ].map(([title, text]) => (
            <div key={title}>
              <div class="font-semibold text-slate-900 dark:text-white">{title}</div>
              <p class="text-slate-500 dark:text-slate-400">{text}</p>
            </div>
          ))}
        </div>
        {hubGroups.map((group) => (
          <section key={group.title} class="space-y-3">
            <h2 class="text-xs font-semibold tracking-wider text-slate-500 dark:text-slate-400 uppercase">
              {group.title}
            </h2>
            <div class="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
              {group.entries.map(({ id, title, description, icon: Icon }) => (
                <button
                  key={id}
                  type="button"
                  data-hub={id}
                  onClick={() => onNavigate(id)}
                  class="rounded-2xl border border-slate-200 bg-white p-5 text-left transition hover:-translate-y-0.5 hover:border-indigo-400 dark:border-slate-800 dark:bg-slate-900 dark:hover:border-indigo-500"
                >
                  <div class="mb-3 flex size-10 items-center justify-center rounded-xl bg-indigo-50 text-indigo-600 dark:bg-indigo-500/15 dark:text-indigo-300">
                    <Icon size={20} />
                  </div>
                  <div class="font-semibold text-slate-900 dark:text-white">{title}</div>
                  <p class="text-sm text-slate-500 dark:text-slate-400">{description}</p>
                </button>
              ))}
            </div>
          </section>
        ))}
      </div>
    </PageShell>
  );
}
