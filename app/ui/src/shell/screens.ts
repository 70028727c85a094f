import type { ComponentType } from "preact";
import type { NavigationId } from "./navigation";

// Each screen is its own module, loaded on its first display; a loaded module stays loaded.
export type ScreenModule = { default: ComponentType<any> };
export type ScreenLoader = () => Promise<ScreenModule>;

export const screenLoaders = {
  Dashboard: () => import("../screens/Dashboard"),
  ResourcesTable: () => import("../screens/ResourcesTable"),
  ProviderResourcesScreen: () => import("../screens/ProviderResourcesScreen"),
  HistoryScreen: () => import("../screens/HistoryScreen"),
  GovernanceScreen: () => import("../screens/GovernanceScreen"),
  MonitorScreen: () => import("../screens/MonitorScreen"),
  AiDeviceScanScreen: () => import("../screens/AiDeviceScanScreen"),
  SettingsHubScreen: () => import("../screens/SettingsHubScreen"),
  Settings: () => import("../screens/Settings"),
  AiSettingsScreen: () => import("../screens/AiSettingsScreen"),
  SupportHubScreen: () => import("../screens/SupportHubScreen"),
  LogsScreen: () => import("../screens/LogsScreen"),
  SystemLogsScreen: () => import("../screens/SystemLogsScreen"),
  FeedbackManager: () => import("../screens/FeedbackManager"),
} satisfies Record<string, ScreenLoader>;

export type ScreenName = keyof typeof screenLoaders;

/** The screen each navigation id shows. */
export const screenOf: Readonly<Record<NavigationId, ScreenName>> = {
  overview: "Dashboard",
  current_findings: "ResourcesTable",
  resource_inventory: "ProviderResourcesScreen",
  history: "HistoryScreen",
  governance: "GovernanceScreen",
  health_metrics: "MonitorScreen",
  ai_analyst: "AiDeviceScanScreen",
  configuration: "SettingsHubScreen",
  accounts: "Settings",
  notifications: "Settings",
  network_proxy: "Settings",
  ai_settings: "AiSettingsScreen",
  local_api: "Settings",
  preferences: "Settings",
  support_center: "SupportHubScreen",
  audit_log: "LogsScreen",
  system_logs: "SystemLogsScreen",
  feedback: "FeedbackManager",
};
