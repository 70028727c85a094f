import { Calendar, CalendarDays, X } from "lucide-preact";
import { useRef } from "preact/hooks";
import { todayText } from "./auditLog";
import type { AuditLogState } from "./useAuditLog";

/** The day the audit log shows: typed, or picked from the calendar, with a button to clear it. */
export function AuditDayFilter({ audit }: { audit: AuditLogState }) {
  const { day, dayText, dayKey, typeDay, leaveDay, clearDay, pick } = audit;
  const picker = useRef<HTMLInputElement>(null);
  return (
    <div class="relative flex items-center">
      <Calendar
        size={16}
        class="pointer-events-none absolute left-3 text-slate-500 dark:text-slate-400"
      />
      <input
        type="text"
        inputMode="numeric"
        aria-label="Day"
        placeholder="YYYY-MM-DD"
        value={dayText}
        onInput={(event) => typeDay((event.target as HTMLInputElement).value)}
        onBlur={leaveDay}
        class="w-48 rounded-lg border border-slate-300 bg-white py-2 pr-20 pl-9 text-sm dark:border-slate-700 dark:bg-slate-950"
      />
      {day && (
        <button
          type="button"
          onClick={clearDay}
          class="absolute right-9 rounded px-1 text-xs text-slate-500 dark:text-slate-400 hover:text-slate-900 dark:hover:text-white"
        >
          <X size={12} class="inline" /> Clear
        </button>
      )}
      <button
        type="button"
        title="Open calendar"
        aria-label="Open calendar"
        onClick={() => {
          const input = picker.current;
          if (!input) return;
          try {
            input.showPicker();
          } catch {
            input.click();
          }
        }}
        class="absolute right-2 rounded p-1 text-slate-500 dark:text-slate-400 hover:text-slate-900 dark:hover:text-white"
      >
        <CalendarDays size={16} />
      </button>
      <input
        ref={picker}
        type="date"
        tabIndex={-1}
        aria-hidden="true"
        data-testid="day-picker"
        max={todayText()}
        value={dayKey}
        onChange={(event) => pick((event.target as HTMLInputElement).value)}
        class="pointer-events-none absolute right-0 bottom-0 h-0 w-0 opacity-0"
      />
    </div>
  );
}
