// @vitest-environment jsdom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, expect, it } from "vitest";
import { setBridge } from "../bridge/ipc";
import { emit } from "./event";
import { useCurrency } from "./useCurrency";

afterEach(() => setBridge(null));

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

it("formats with the stored currency and reloads on settings-changed until unmounted", async () => {
  const settings: Record<string, string> = { currency: "EUR", currency_rate: "0.9" };
  let reads = 0;
  setBridge({
    invoke: async (_command, args) => {
      reads += 1;
      return settings[String(args.key)] ?? null;
    },
    listen: () => () => {},
    appVersion: async () => "0",
  });
  function Price() {
    const { format, currency, currentRate, currentSymbol } = useCurrency();
    return <span>{`${format(10)} ${currency} ${currentRate} ${currentSymbol}`}</span>;
  }
  const root = document.createElement("div");
  act(() => render(<Price />, root));
  expect(root.textContent).toBe("$10.00 USD 1 $");
  await settle();
  expect(root.textContent).toBe("€9.00 EUR 0.9 €");

  settings.currency_rate = "";
  await act(() => emit("settings-changed"));
  await settle();
  expect(root.textContent).toBe("€9.20 EUR 0.92 €");

  act(() => render(null, root));
  const before = reads;
  await emit("settings-changed");
  await settle();
  expect(reads).toBe(before);
});
