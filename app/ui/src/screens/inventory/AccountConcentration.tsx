import { plainButton } from "../../components/GuidePanel";
import type { InventoryAccountCard } from "../../bridge/commands/inventory";

interface AccountConcentrationProps {
  accounts: readonly InventoryAccountCard[];
  accountFilter: string;
  format: (usd: number) => string;
  onChoose: (key: string) => void;
  onExport: (key: string, kind: "csv" | "pdf") => void;
}

/** The top accounts of the slice: a card each, which filters the detail rows or exports them. */
export function AccountConcentration({
  accounts,
  accountFilter,
  format,
  onChoose,
  onExport,
}: AccountConcentrationProps) {
  return (
    <section class="rounded-2xl border border-slate-200 bg-white p-5 dark:border-slate-800 dark:bg-slate-900">
      <div class="flex flex-wrap items-center justify-between gap-2">
        <div>
          <h2 class="font-semibold text-slate-900 dark:text-white">Account Concentration</h2>
          <p class="text-sm text-slate-500 dark:text-slate-400">
            Highest-impact accounts inside the current provider slice. Use this before assigning
            owners or exporting an owner-specific packet.
          </p>
        </div>
        <span class="rounded-full bg-slate-100 px-3 py-1 text-xs font-semibold text-slate-600 dark:bg-slate-800 dark:text-slate-300">
          Top 6 Accounts
        </span>
      </div>
      {accounts.length === 0 ? (
        <p class="mt-4 text-sm text-slate-500 dark:text-slate-400">
          No account attribution is available for the current slice yet.
        </p>
      ) : (
        <div class="mt-4 grid gap-3 md:grid-cols-3" data-testid="account-cards">
          {accounts.map((group) => (
            <div
              key={group.key}
              data-account={group.key}
              class={`rounded-xl border p-4 ${group.key === accountFilter ? "border-indigo-500 bg-indigo-50 dark:bg-indigo-500/10" : "border-slate-200 dark:border-slate-700"}`}
            >
              <button
                type="button"
                class="w-full text-left"
                aria-pressed={group.key === accountFilter}
                onClick={() => onChoose(group.key)}
              >
                <div class="truncate font-semibold text-slate-900 dark:text-white">
                  {group.label}
                </div>
                <div class="text-lg font-bold text-rose-700 dark:text-rose-400">
                  {format(group.waste)}
                </div>
                <div class="text-xs text-slate-600 dark:text-slate-400">
                  {group.findings} findings across {group.providers} providers
                </div>
              </button>
              <div class="mt-2 flex gap-2">
                <button
                  type="button"
                  class={plainButton}
                  onClick={() => onExport(group.key, "csv")}
                >
                  CSV
                </button>
                <button
                  type="button"
                  class={plainButton}
                  onClick={() => onExport(group.key, "pdf")}
                >
                  PDF
                </button>
              </div>
            </div>
          ))}
        </div>
      )}
    </section>
  );
}
