import type { LogView } from "./useLogView";

const levelBadge = (level: string) =>
  level === "error"
    ? "bg-rose-100 text-rose-700 dark:bg-rose-500/15 dark:text-rose-300"
    : level === "warn"
      ? "bg-amber-100 text-amber-700 dark:bg-amber-500/15 dark:text-amber-300"
      : "bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300";

/** The page's log lines, newest first, each with its tick box. */
export function LogTable({ view }: { view: LogView }) {
  const { rows, selection } = view;
  return (
    <div class="max-h-[calc(100vh-21rem)] overflow-auto rounded-lg border border-slate-200 dark:border-slate-800">
      <table class="w-full text-sm" data-testid="log-table">
        <thead class="sticky top-0 bg-slate-50 text-left text-xs text-slate-500 uppercase dark:bg-slate-800">
          <tr>
            <th class="px-3 py-2">
              <input
                type="checkbox"
                aria-label="Select page rows"
                checked={view.allSelected}
                onChange={view.toggleAll}
              />
            </th>
            <th class="px-3 py-2">Time</th>
            <th class="px-3 py-2">Level</th>
            <th class="px-3 py-2">Area</th>
            <th class="px-3 py-2">Event</th>
            <th class="px-3 py-2">Message</th>
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={6} class="px-3 py-8 text-center text-slate-500">
                No log lines matched the current filters.
              </td>
            </tr>
          ) : (
            rows.map((row) => (
              <tr
                key={row.line_number}
                data-line={row.line_number}
                class="border-t border-slate-100 align-top dark:border-slate-800"
              >
                <td class="px-3 py-2">
                  <input
                    type="checkbox"
                    aria-label={`Select line ${row.line_number}`}
                    checked={selection.has(row.line_number)}
                    onChange={() => view.toggle(row.line_number)}
                  />
                </td>
                <td class="px-3 py-2 font-mono text-xs whitespace-nowrap">
                  {row.timestamp || "-"}
                </td>
                <td class="px-3 py-2">
                  <span
                    class={`rounded px-2 py-0.5 text-xs font-semibold ${levelBadge(row.level)}`}
                  >
                    {row.level.toUpperCase()}
                  </span>
                </td>
                <td class="px-3 py-2 text-xs">{row.area}</td>
                <td class="px-3 py-2 font-mono text-xs break-words">{row.event}</td>
                <td class="px-3 py-2 font-mono text-xs break-all whitespace-pre-wrap">
                  {row.message}
                </td>
              </tr>
            ))
          )}
        </tbody>
      </table>
    </div>
  );
}
