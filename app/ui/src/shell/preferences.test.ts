// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { applyStoredAppearance, isDemoMode, rootFontSize, storedTheme } from "./preferences";

beforeEach(() => localStorage.clear());

describe("stored appearance", () => {
  it.each([
    [null, "dark"],
    ["dark", "dark"],
    ["light", "light"],
    ["Dark", "light"],
    ["", "light"],
  ])("theme %j starts %s", (value, theme) => {
    if (value !== null) localStorage.setItem("theme", value);
    expect(storedTheme()).toBe(theme);
    applyStoredAppearance();
    expect(document.documentElement.classList.contains("dark")).toBe(theme === "dark");
    expect(document.body.classList.contains("dark")).toBe(theme === "dark");
  });

  it.each([
    ["small", "16px"],
    ["medium", "18px"],
    ["large", "20px"],
    [null, "18px"],
    ["huge", "18px"],
  ])("font size %j gives a %s root font", (value, size) => {
    expect(rootFontSize(value)).toBe(size);
  });

  it("is in demo mode only while the flag holds true", () => {
    expect(isDemoMode()).toBe(false);
    localStorage.setItem("vdn_is_demo_mode", "1");
    expect(isDemoMode()).toBe(false);
    localStorage.setItem("vdn_is_demo_mode", "true");
    expect(isDemoMode()).toBe(true);
  });
});
