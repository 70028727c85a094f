/** A table whose first column is a name and the rest figures; one row of text when empty. */
export function FigureTable({
  testId,
  head,
  rows,
  empty,
}: {
  testId: string;
  head: readonly string[];
  rows: readonly (readonly (string | number)[])[];
  empty: string;
}) {
  return (
    <div class="overflow-x-auto">
      <table class="w-full text-sm" data-testid={testId}>
        <thead class="text-left text-xs text-slate-500 uppercase">
          <tr>
            {head.map((label) => (
              <th key={label} class="px-3 py-2">
                {label}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={head.length} class="px-3 py-6 text-center text-slate-500">
                {empty}
              </td>
            </tr>
          ) : (
            rows.map((row, i) => (
              <tr key={i} class="border-t border-slate-100 dark:border-slate-800">
                {row.map((cell, j) => (
                  <td key={j} class={`px-3 py-2 ${j === 0 ? "font-medium" : "tabular-nums"}`}>
                    {cell}
                  </td>
                ))}
              </tr>
            ))
          )}
        </tbody>
      </table>
    </div>
  );
}
