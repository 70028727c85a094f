// The audit log screen's rules: the strict day field, the local day bounds sent to the back end,
// the time format and the action filter over one page.
import type { AuditLog } from "../../bridge/commands/logs";

export const AUDIT_PAGE_SIZE = 50;
export type ActionFilter = "ALL" | "SCAN" | "CLEANUP" | "CONNECT" | "CONFIG";

export interface LocalDay {
  year: number;
  month: number;
  day: number;
}

/** "YYYY-MM-DD" naming a real calendar day (2024-02-30 and month 13 are refused), else null. */
export function parseAuditDateInput(text: string): LocalDay | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text.trim());
  if (!match) return null;
  const [year, month, day] = match.slice(1).map(Number);
  if (month < 1 || month > 12 || day < 1) return null;
  const daysInMonth = new Date(Date.UTC(year, month, 0)).getUTCDate();
  return day <= daysInMonth ? { year, month, day } : null;
}

const two = (value: number) => String(value).padStart(2, "0");

export const canonicalDay = ({ year, month, day }: LocalDay) =>
  `${String(year).padStart(4, "0")}-${two(month)}-${two(day)}`;

/** The Unix seconds of the day's local start and of its last local millisecond, rounded down. */
export function dayBounds(day: LocalDay | null): {
  dateFrom: number | null;
  dateTo: number | null;
} {
  if (!day) return { dateFrom: null, dateTo: null };
  const start = new Date(day.year, day.month - 1, day.day, 0, 0, 0, 0);
  const end = new Date(day.year, day.month - 1, day.day, 23, 59, 59, 999);
  start.setFullYear(day.year); // years below 100 are not shifted into the 1900s
  end.setFullYear(day.year);
  return { dateFrom: Math.floor(start.getTime() / 1000), dateTo: Math.floor(end.getTime() / 1000) };
}

/** Local "YYYY-MM-DD HH:MM:SS"; "No activity yet" when missing. */
export function formatAuditTime(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds))
    return "No activity yet";
  const d = new Date(seconds * 1000);
  return (
    `${String(d.getFullYear()).padStart(4, "0")}-${two(d.getMonth() + 1)}-${two(d.getDate())} ` +
    `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`
  );
}

export const visibleAuditRows = (rows: readonly AuditLog[], filter: ActionFilter) =>
  filter === "ALL" ? [...rows] : rows.filter((row) => row.action === filter);

export function auditFigures(rows: readonly AuditLog[], visible: readonly AuditLog[]) {
  const count = (action: string) => visible.filter((row) => row.action === action).length;
  return {
    scans: count("SCAN"),
    configs: count("CONFIG"),
    cleanups: count("CLEANUP"),
    lastEvent: visible[0]?.created_at ?? rows[0]?.created_at ?? null,
  };
}

/** A failed load as the text the screen shows. */
export function auditLoadError(failure: unknown): string {
  if (typeof failure === "string" && failure.trim()) return failure;
  if (failure && typeof failure === "object" && "message" in failure) {
    const text = String((failure as { message: unknown }).message ?? "");
    if (text) return text;
  }
  return "Failed to load audit logs.";
}

export const todayText = (now: Date = new Date()) =>
  canonicalDay({ year: now.getFullYear(), month: now.getMonth() + 1, day: now.getDate() });
