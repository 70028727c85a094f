import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { getSetting } from "../bridge/commands/settings";
import { listen } from "./event";

export const currencyRates: Readonly<Record<string, number>> = {
  USD: 1,
  EUR: 0.92,
  GBP: 0.79,
  CNY: 7.2,
  JPY: 150,
};

export const currencySymbols: Readonly<Record<string, string>> = {
  USD: "$",
  EUR: "€",
  GBP: "£",
  CNY: "¥",
  JPY: "¥",
};

export interface CurrencySettings {
  code: string;
  customRate: number | null;
}

export const defaultCurrencySettings: CurrencySettings = { code: "USD", customRate: null };

export function currencyRate({ code, customRate }: CurrencySettings): number {
  if (typeof customRate === "number" && !Number.isNaN(customRate) && customRate !== 0) {
    return customRate;
  }
  return Object.hasOwn(currencyRates, code) ? currencyRates[code] : 1;
}

export function currencySymbol(code: string): string {
  return Object.hasOwn(currencySymbols, code) ? currencySymbols[code] : "$";
}

export function formatMoney(amountUsd: number, settings: CurrencySettings): string {
  return currencySymbol(settings.code) + (amountUsd * currencyRate(settings)).toFixed(2);
}

/**
 * Reads the settings "currency" and "currency_rate" independently; a failing read is logged and
 * leaves its part of `previous` as it was.
 */
export async function loadCurrencySettings(previous: CurrencySettings): Promise<CurrencySettings> {
  const [code, rate] = await Promise.allSettled([
    getSetting("currency"),
    getSetting("currency_rate"),
  ]);
  const next = { ...previous };
  if (code.status === "fulfilled") {
    if (code.value) next.code = code.value;
  } else {
    console.error("Failed to load currency setting:", code.reason);
  }
  if (rate.status === "fulfilled") {
    const text = rate.value?.trim() ?? "";
    next.customRate = text ? Number.parseFloat(text) : null;
  } else {
    console.error("Failed to load currency rate setting:", rate.reason);
  }
  return next;
}

export interface CurrencyState {
  currency: string;
  format: (amountUsd: number) => string;
  currentRate: number;
  currentSymbol: string;
}

/** The money formatter of one screen: loads on mount and on every "settings-changed". */
export function useCurrency(): CurrencyState {
  const [settings, setSettings] = useState<CurrencySettings>(defaultCurrencySettings);
  const latest = useRef(settings);
  latest.current = settings;

  useEffect(() => {
    let active = true;
    let unlisten: (() => void) | null = null;
    const reload = () => {
      loadCurrencySettings(latest.current).then((next) => {
        if (!active) return;
        latest.current = next;
        setSettings(next);
      });
    };
    reload();
    listen("settings-changed", reload).then((stop) => {
      if (active) unlisten = stop;
      else stop();
    });
    return () => {
      active = false;
      unlisten?.();
    };
  }, []);

  const format = useCallback((amountUsd: number) => formatMoney(amountUsd, settings), [settings]);
  return {
    currency: settings.code,
    format,
    currentRate: currencyRate(settings),
    currentSymbol: currencySymbol(settings.code),
  };
}
