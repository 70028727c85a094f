import {
  Activity,
  Bell,
  Bot,
  Building2,
  ClipboardList,
  Cloud,
  Database,
  FileText,
  History,
  LayoutDashboard,
  LifeBuoy,
  MessageSquare,
  Monitor,
  Network,
  Server,
  Settings,
  type LucideIcon,
} from "lucide-preact";

export type NavigationId =
  | "overview"
  | "current_findings"
  | "resource_inventory"
  | "history"
  | "governance"
  | "health_metrics"
  | "ai_analyst"
  | "configuration"
  | "accounts"
  | "notifications"
  | "network_proxy"
  | "ai_settings"
  | "local_api"
  | "preferences"
  | "support_center"
  | "audit_log"
  | "system_logs"
  | "feedback";

export const DEFAULT_NAVIGATION_ID: NavigationId = "overview";

export interface NavigationEntry {
  id: NavigationId;
  label: string;
  icon: LucideIcon;
}

export interface NavigationGroup {
  title: string;
  entries: readonly NavigationEntry[];
}

export const navigationGroups: readonly NavigationGroup[] = [
  {
    title: "Operations",
    entries: [
      { id: "overview", label: "Dashboard", icon: LayoutDashboard },
      { id: "current_findings", label: "Scan Results", icon: Server },
      { id: "resource_inventory", label: "Resource Inventory", icon: Database },
      { id: "history", label: "Scan History", icon: History },
    ],
  },
  {
    title: "Analysis",
    entries: [
      { id: "governance", label: "Governance", icon: Building2 },
      { id: "health_metrics", label: "Health Metrics", icon: Activity },
      { id: "ai_analyst", label: "AI Device Scan", icon: Bot },
    ],
  },
  {
    title: "Configuration",
    entries: [
      { id: "configuration", label: "Configuration", icon: Settings },
      { id: "accounts", label: "Accounts", icon: Cloud },
      { id: "notifications", label: "Notifications", icon: Bell },
      { id: "network_proxy", label: "Proxy Profiles", icon: Network },
      { id: "ai_settings", label: "AI Runtime Settings", icon: Bot },
      { id: "local_api", label: "Local API", icon: Monitor },
      { id: "preferences", label: "Preferences", icon: Settings },
    ],
  },
  {
    title: "Support",
    entries: [
      { id: "support_center", label: "Support Center", icon: LifeBuoy },
      { id: "audit_log", label: "Audit Log", icon: ClipboardList },
      { id: "system_logs", label: "System Logs", icon: FileText },
      { id: "feedback", label: "Feedback", icon: MessageSquare },
    ],
  },
];

const navigationAliases: Readonly<Record<string, NavigationId>> = {
  dashboard: "overview",
  scan_results: "current_findings",
  resources: "resource_inventory",
  monitor: "health_metrics",
  logs: "audit_log",
  settings: "configuration",
  scan_history: "history",
  "scan-history": "history",
};

/** Maps the further screen keys that screens may send onto navigation ids. */
export function normalizeNavigationId(id: string): string {
  return Object.hasOwn(navigationAliases, id) ? navigationAliases[id] : id;
}

export type SettingsTab = "clouds" | "notifications" | "proxies" | "network" | "appearance";

export interface SettingsPage {
  initialTab: SettingsTab;
  pageTitle: string;
  pageSubtitle: string;
}

/** The configuration entries that open one view of the settings screen. */
export const settingsPages: Readonly<Partial<Record<NavigationId, SettingsPage>>> = {
  accounts: {
    initialTab: "clouds",
    pageTitle: "Accounts",
    pageSubtitle:
      "Manage cloud credentials, provider imports, account-level rules, and delivery targets for each environment.",
  },
  notifications: {
    initialTab: "notifications",
    pageTitle: "Notifications",
    pageSubtitle:
      "Control alert delivery, escalation thresholds, and outbound channels used after each scan.",
  },
  network_proxy: {
    initialTab: "proxies",
    pageTitle: "Proxy Profiles",
    pageSubtitle:
      "Define named proxy routes and assign direct or proxied egress per account and notification channel.",
  },
  local_api: {
    initialTab: "network",
    pageTitle: "Local API",
    pageSubtitle:
      "Configure bind host, TLS posture, bearer token access, and LAN exposure for the embedded API.",
  },
  preferences: {
    initialTab: "appearance",
    pageTitle: "Preferences",
    pageSubtitle:
      "Set operator theme, typography size, and reporting currency used across the desktop experience.",
  },
};
