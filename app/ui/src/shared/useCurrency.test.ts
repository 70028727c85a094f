import { afterEach, describe, expect, it, vi } from "vitest";
import { setBridge } from "../bridge/ipc";
import {
  currencyRate,
  currencySymbol,
  defaultCurrencySettings,
  formatMoney,
  loadCurrencySettings,
} from "./useCurrency";

function fakeSettings(values: Record<string, string | null | Error>) {
  setBridge({
    invoke: async (command, args) => {
      expect(command).toBe("get_setting");
      const value = values[String(args.key)];
      if (value instanceof Error) throw value.message;
      return value ?? null;
    },
    listen: () => () => {},
    appVersion: async () => "0",
  });
}

afterEach(() => setBridge(null));

describe("money formatter", () => {
  it.each([
    ["USD", null, 10, "$10.00"],
    ["USD", null, -5, "$-5.00"],
    ["EUR", null, 10, "€9.20"],
    ["EUR", 0.9, 10, "€9.00"],
    ["EUR", 0, 10, "€9.20"], // a zero rate is no rate
    ["EUR", Number.NaN, 10, "€9.20"],
    ["GBP", null, 1234567.891, "£975308.63"], // no grouping
    ["JPY", null, 1, "¥150.00"],
    ["CNY", null, 2, "¥14.40"],
    ["CHF", null, 10, "$10.00"],
    ["CHF", 0.5, 10, "$5.00"],
    ["constructor", null, 10, "$10.00"],
  ])("%s with custom rate %s formats %s as %s", (code, customRate, amount, text) => {
    expect(formatMoney(amount, { code, customRate })).toBe(text);
  });

  it("reports the rate and symbol in use", () => {
    expect(currencyRate({ code: "EUR", customRate: null })).toBe(0.92);
    expect(currencyRate({ code: "EUR", customRate: 1.5 })).toBe(1.5);
    expect(currencySymbol("GBP")).toBe("£");
    expect(currencySymbol("XYZ")).toBe("$");
  });
});

describe("currency settings", () => {
  it("reads the code and the custom rate", async () => {
    fakeSettings({ currency: "EUR", currency_rate: "0.9" });
    expect(await loadCurrencySettings(defaultCurrencySettings)).toEqual({
      code: "EUR",
      customRate: 0.9,
    });
  });

  it("clears the custom rate when it was saved empty, and keeps the code when blank", async () => {
    fakeSettings({ currency: "", currency_rate: "" });
    expect(await loadCurrencySettings({ code: "EUR", customRate: 0.9 })).toEqual({
      code: "EUR",
      customRate: null,
    });
  });

  it("leaves each part unchanged when its read fails", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    fakeSettings({ currency: new Error("database is locked"), currency_rate: "2" });
    expect(await loadCurrencySettings({ code: "GBP", customRate: null })).toEqual({
      code: "GBP",
      customRate: 2,
    });
    fakeSettings({ currency: "JPY", currency_rate: new Error("boom") });
    expect(await loadCurrencySettings({ code: "GBP", customRate: 3 })).toEqual({
      code: "JPY",
      customRate: 3,
    });
    expect(log).toHaveBeenCalledTimes(2);
    log.mockRestore();
  });
});
