import { providerDisplayName } from "../importAccounts";
import type { ImportCandidates } from "./useImportCandidates";

/** One row per candidate: its tick box, name, provider, where it was found and its kind. */
export function ImportCandidatesTable({ list }: { list: ImportCandidates }) {
  return (
    <table class="w-full text-left text-xs" data-testid="import-candidates">
      <thead>
        <tr>
          <th class="w-6"></th>
          <th>Account Name</th>
          <th>Provider</th>
          <th>Source</th>
          <th>Mode</th>
        </tr>
      </thead>
      <tbody>
        {list.candidates.length === 0 ? (
          <tr>
            <td colSpan={5} class="py-2 text-slate-500">
              {list.discovering
                ? "Discovering importable accounts..."
                : "No importable accounts loaded yet."}
            </td>
          </tr>
        ) : (
          list.candidates.map((c) => (
            <tr key={c.id} data-candidate={c.name}>
              <td>
                <input
                  type="checkbox"
                  aria-label={`Select ${c.name}`}
                  checked={!!list.selected[c.id]}
                  onChange={() => list.toggle(c.id)}
                />
              </td>
              <td class="break-all">{c.name}</td>
              <td>{providerDisplayName(c.provider)}</td>
              <td class="break-all">{c.source}</td>
              <td>{c.import_kind === "aws_local" ? "AWS Local" : "Cloud"}</td>
            </tr>
          ))
        )}
      </tbody>
    </table>
  );
}
