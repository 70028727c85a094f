import { Fragment } from "preact";
import { useState } from "preact/hooks";
import { formatCo2eKg } from "../../shared/esg";
import { accountLabel, findingKey, lifecycleStatusOf, ownerOf, type Governance } from "./findings";
import { explainedFinding, type Explained } from "./explanations";
import { co2eOf } from "./sliceFigures";
import type { EnrichedFinding } from "../../bridge/commands/scan";
import type { OwnerRecord } from "../../bridge/commands/governance";

interface FindingsTableProps {
  loading: boolean;
  /** The rows shown are of an earlier question (filters, page): its answer is on the way. */
  busy: boolean;
  /** Select-all's rows are still coming: a row's tick waits for them. */
  selecting?: boolean;
  rows: readonly EnrichedFinding[];
  /** The ticked rows, by findingKey. */
  selected: ReadonlySet<string>;
  allSelected: boolean;
  governance: Governance;
  explained: Explained;
  owners: readonly OwnerRecord[];
  pendingOwner: Readonly<Record<string, string>>;
  assigningId: string | null;
  format: (usd: number) => string;
  onToggle: (key: string) => void;
  onToggleAll: () => void;
  onPendingOwner: (id: string, ownerId: string) => void;
  onAssign: (finding: EnrichedFinding) => void;
  /** Asks for a finding's explanation texts when its explanation opens before they came. */
  onExplain: (id: string) => void;
}

const providerBadge: Record<string, string> = {
  AWS: "bg-orange-100 text-orange-800 dark:bg-orange-500/15 dark:text-orange-300",
  Azure: "bg-blue-100 text-blue-800 dark:bg-blue-500/15 dark:text-blue-300",
  GCP: "bg-red-100 text-red-800 dark:bg-red-500/15 dark:text-red-300",
};
const actionBadge: Record<string, string> = {
  DELETE: "bg-red-100 text-red-800 dark:bg-red-500/15 dark:text-red-300",
  RIGHTSIZE: "bg-amber-100 text-amber-800 dark:bg-amber-500/15 dark:text-amber-300",
  ARCHIVE: "bg-indigo-100 text-indigo-800 dark:bg-indigo-500/15 dark:text-indigo-300",
};
const priorityBadge: Record<string, string> = {
  urgent: "bg-rose-100 text-rose-800 dark:bg-rose-500/15 dark:text-rose-300",
  high: "bg-orange-100 text-orange-800 dark:bg-orange-500/15 dark:text-orange-300",
  medium: "bg-amber-100 text-amber-800 dark:bg-amber-500/15 dark:text-amber-300",
};
const confidenceBadge: Record<string, string> = {
  high: "bg-emerald-100 text-emerald-800 dark:bg-emerald-500/15 dark:text-emerald-300",
  medium: "bg-sky-100 text-sky-800 dark:bg-sky-500/15 dark:text-sky-300",
};
const grey = "bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-300";
const badge = "rounded px-1.5 py-0.5 text-[0.7rem] font-semibold";
const pick = (table: Record<string, string>, key: string | null | undefined) =>
  table[String(key ?? "")] ?? grey;

// Ids wrap after their separators ("vol-0a1b", "arn:aws:...:volume/vol-0a1b"), and inside a part
// only when the part alone is wider than the column, so that a wrapped id still reads as an address.
function breakableId(id: string) {
  return id.split(/(?<=[/:._-])/).map((part, index) => (
    <Fragment key={index}>
      {index > 0 && <wbr />}
      {part}
    </Fragment>
  ));
}

/**
 * The findings of one page in review order, ten columns, with the per-row owner assignment.
 * Details and ids wrap within their columns and a finding's explanation opens under its row, so
 * the table fits the window's width.
 */
export function FindingsTable(props: FindingsTableProps) {
  const { rows, governance, format } = props;
  const ownerNames = new Map(governance.owners.map((owner) => [owner.id, owner.display_name]));
  // The explanation of a finding opens in a row of its own under it, across the table's width.
  const [open, setOpen] = useState<ReadonlySet<string>>(new Set());
  const toggleOpen = (id: string) => {
    if (!open.has(id) && !props.explained.has(id)) props.onExplain(id);
    setOpen((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  };
  return (
    <div class="overflow-x-auto rounded-2xl border border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900">
      <table class="w-full text-left text-xs" data-testid="findings-table" aria-busy={props.busy}>
        <thead class="bg-slate-50 text-[0.68rem] text-slate-500 dark:text-slate-400 uppercase dark:bg-slate-800/60">
          <tr>
            <th class="px-1.5 py-2.5">
              <input
                type="checkbox"
                aria-label="Select all visible"
                checked={props.allSelected}
                onChange={props.onToggleAll}
              />
            </th>
            {[
              "Resource ID",
              "Provider",
              "Account",
              "Type",
              "Action",
              "Owner",
              "Details",
              "Monthly Cost",
              "Est. CO2e/mo",
            ].map((title) => (
              <th key={title} class="px-1.5 py-2.5">
                {title}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {props.loading ? (
            <tr>
              <td colSpan={10} class="p-6 text-center text-slate-500 dark:text-slate-400">
                Loading resources...
              </td>
            </tr>
          ) : rows.length === 0 ? (
            <tr>
              <td colSpan={10} class="p-6 text-center text-slate-500 dark:text-slate-400">
                No resources match your search or filters.
              </td>
            </tr>
          ) : (
            rows.map((row) => {
              // The row's texts may come after it: until then its explanation button stands
              // for texts every finding has.
              const finding = explainedFinding(row, props.explained);
              const textsKnown = props.explained.has(row.id) || finding.detection_reason != null;
              const key = findingKey(finding);
              const isSelected = props.selected.has(key);
              const owner = ownerOf(governance, finding);
              const action = String(finding.action_type ?? "").toUpperCase();
              const explanation = [
                ["Why:", finding.detection_reason],
                ["Evidence:", finding.evidence_summary],
                ["Caution:", finding.action_caution],
                ["Estimate:", finding.estimation_rationale],
              ].filter(([, text]) => text);
              const isOpen = open.has(finding.id);
              const rowTone = isSelected ? "bg-indigo-50/70 dark:bg-indigo-500/10" : "";
              return [
                <tr
                  key={key}
                  data-finding-id={finding.id}
                  class={`border-t border-slate-100 align-top dark:border-slate-800 ${rowTone}`}
                >
                  <td class="px-1.5 py-2.5">
                    <input
                      type="checkbox"
                      aria-label={`Select ${finding.id}`}
                      checked={isSelected}
                      disabled={props.selecting}
                      onChange={() => props.onToggle(key)}
                    />
                  </td>
                  <td class="px-1.5 py-2.5 font-mono text-xs">
                    <div class="min-w-[5rem] [overflow-wrap:anywhere]">
                      {breakableId(finding.id)}
                    </div>
                  </td>
                  <td class="px-1.5 py-2.5">
                    <span class={`${badge} ${pick(providerBadge, finding.provider)}`}>
                      {finding.provider}
                    </span>
                  </td>
                  <td class="px-1.5 py-2.5 break-words">{accountLabel(finding)}</td>
                  <td class="px-1.5 py-2.5 break-words">{finding.resource_type}</td>
                  <td class="px-1.5 py-2.5">
                    <span
                      class={`${badge} ${actionBadge[action] ?? "bg-blue-100 text-blue-800 dark:bg-blue-500/15 dark:text-blue-300"}`}
                    >
                      {finding.action_type}
                    </span>
                  </td>
                  <td class="px-1.5 py-2.5">
                    <div class="flex flex-col items-start gap-1">
                      <select
                        aria-label={`Owner of ${finding.id}`}
                        value={props.pendingOwner[finding.id] ?? ""}
                        onChange={(event) =>
                          props.onPendingOwner(finding.id, event.currentTarget.value)
                        }
                        class="w-24 rounded border border-slate-300 bg-white px-1 py-1 text-xs dark:border-slate-700 dark:bg-slate-900"
                      >
                        <option value="">
                          {owner ? (ownerNames.get(owner) ?? owner) : "Unassigned"}
                        </option>
                        {props.owners.map((candidate) => (
                          <option
                            key={candidate.id}
                            value={candidate.id}
                          >{`${candidate.display_name} (${candidate.id})`}</option>
                        ))}
                      </select>
                      <button
                        type="button"
                        disabled={
                          !props.pendingOwner[finding.id] || props.assigningId === finding.id
                        }
                        onClick={() => props.onAssign(row)}
                        class="rounded bg-indigo-600 px-2 py-1 text-xs font-semibold text-white disabled:opacity-40"
                      >
                        {props.assigningId === finding.id ? "..." : "Assign"}
                      </button>
                    </div>
                  </td>
                  <td class="px-1.5 py-2.5">
                    <div class="min-w-[7rem] [overflow-wrap:anywhere]">{finding.details}</div>
                    <div class="mt-1 flex flex-wrap gap-1">
                      {finding.review_priority && (
                        <span
                          class={`${badge} ${pick(priorityBadge, finding.review_priority.toLowerCase())}`}
                        >
                          Priority: {finding.review_priority}
                        </span>
                      )}
                      {finding.confidence_level && (
                        <span
                          class={`${badge} ${pick(confidenceBadge, finding.confidence_level.toLowerCase())}`}
                        >
                          Confidence: {finding.confidence_level}
                        </span>
                      )}
                      {finding.is_overdue && <span class={`${badge} ${grey}`}>Overdue</span>}
                      {finding.was_reopened && <span class={`${badge} ${grey}`}>Reopened</span>}
                      {finding.owner_assigned === false && (
                        <span class={`${badge} ${grey}`}>Unassigned</span>
                      )}
                      <span class={`${badge} ${grey}`} data-testid="lifecycle-badge">
                        {finding.lifecycle_status || lifecycleStatusOf(governance, finding)}
                      </span>
                    </div>
                    {(explanation.length > 0 || !textsKnown) && (
                      <button
                        type="button"
                        aria-expanded={isOpen}
                        aria-controls={`why-${finding.id}`}
                        onClick={() => toggleOpen(finding.id)}
                        class="mt-1 text-xs font-semibold text-indigo-600 hover:underline dark:text-indigo-400"
                      >
                        {isOpen ? "Hide explanation" : "Why flagged"}
                      </button>
                    )}
                  </td>
                  <td class="px-1.5 py-2.5 whitespace-nowrap tabular-nums">
                    {format(finding.estimated_monthly_cost)}
                  </td>
                  <td class="px-1.5 py-2.5 tabular-nums">
                    {formatCo2eKg(co2eOf(row).monthlyCo2eKg)}
                  </td>
                </tr>,
                isOpen && (
                  <tr key={`${key}-why`} id={`why-${finding.id}`} class={rowTone}>
                    <td />
                    <td colSpan={9} class="px-1.5 pb-3 text-xs text-slate-500 dark:text-slate-400">
                      {explanation.map(([label, text]) => (
                        <div key={label} class="[overflow-wrap:anywhere]">
                          {label} {text}
                        </div>
                      ))}
                    </td>
                  </tr>
                ),
              ];
            })
          )}
        </tbody>
      </table>
    </div>
  );
}
