import { PlugZap } from "lucide-preact";
import { EditDeleteButtons, iconButton, Spinner } from "../controls";

/** One listed account: its name, kind and notification route, and its three actions. */
export function AccountRow({
  rowKey,
  name,
  line,
  notify,
  testing,
  onTest,
  onEdit,
  onRemove,
}: {
  rowKey: string;
  name: string;
  line: string;
  notify: string;
  /** The row whose connection test runs, if any: every test button waits for it. */
  testing: string | null;
  onTest: () => void;
  onEdit: () => void;
  onRemove: () => void;
}) {
  return (
    <li
      data-account={rowKey}
      class="flex flex-wrap items-center justify-between gap-3 border-b border-slate-100 px-4 py-3 last:border-0 dark:border-slate-800"
    >
      <div class="min-w-0">
        <div class="font-semibold text-slate-900 dark:text-white">{name}</div>
        <div class="text-xs text-slate-500 dark:text-slate-400">{line}</div>
        <div class="text-xs text-slate-500 dark:text-slate-400">
          Notify: <span data-testid="notify-label">{notify}</span>
        </div>
      </div>
      <div class="flex items-center gap-1">
        <button
          type="button"
          class={iconButton}
          title="Test Connection"
          aria-label={`Test connection for ${name}`}
          disabled={testing !== null}
          onClick={onTest}
        >
          {testing === rowKey ? <Spinner /> : <PlugZap size={16} />}
        </button>
        <EditDeleteButtons name={name} onEdit={onEdit} onDelete={onRemove} deleteTitle="Remove" />
      </div>
    </li>
  );
}
