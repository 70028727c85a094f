import { describe, expect, it } from "vitest";
import { figures } from "../testing/backEndContracts";
import { navigationGroups, normalizeNavigationId, settingsPages } from "./navigation";
import { screenOf } from "./screens";

describe("navigation table", () => {
  it("has its entries once each in four groups, each with a screen", () => {
    expect(navigationGroups.map((group) => group.title)).toEqual([
      "Operations",
      "Analysis",
      "Configuration",
      "Support",
    ]);
    const ids = navigationGroups.flatMap((group) => group.entries.map((entry) => entry.id));
    expect(new Set(ids).size).toBe(ids.length);
    expect(Object.keys(screenOf).sort()).toEqual([...ids].sort());
  });

  it.skipIf(!figures)("has as many entries as the figures fix", () => {
    const ids = navigationGroups.flatMap((group) => group.entries.map((entry) => entry.id));
    expect(ids).toHaveLength(figures!.navigation_entries);
  });

  it("opens the settings screen on one tab for five configuration entries", () => {
    const tabs = Object.fromEntries(
      Object.entries(settingsPages).map(([id, page]) => [id, page!.initialTab]),
    );
    expect(tabs).toEqual({
      accounts: "clouds",
      notifications: "notifications",
      network_proxy: "proxies",
      local_api: "network",
      preferences: "appearance",
    });
    for (const id of Object.keys(tabs))
      expect(screenOf[id as keyof typeof screenOf]).toBe("Settings");
  });

  it.each([
    ["dashboard", "overview"],
    ["scan_results", "current_findings"],
    ["resources", "resource_inventory"],
    ["monitor", "health_metrics"],
    ["logs", "audit_log"],
    ["settings", "configuration"],
    ["scan_history", "history"],
    ["scan-history", "history"],
    ["history", "history"],
    ["unknown_screen", "unknown_screen"],
    ["toString", "toString"],
  ])("%s navigates to %s", (alias, id) => {
    expect(normalizeNavigationId(alias)).toBe(id);
  });
});
