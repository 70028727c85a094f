import { useEffect, useRef, useState } from "preact/hooks";
import { getAuditLogs, type AuditLog } from "../../bridge/commands/logs";
import {
  auditLoadError,
  canonicalDay,
  dayBounds,
  parseAuditDateInput,
  type LocalDay,
} from "./auditLog";

/**
 * One page of the audit log for the day asked for (all days when none), loaded again whenever
 * the page or the day changes; an answer overtaken by a later request is dropped.
 */
export function useAuditLog() {
  const [rows, setRows] = useState<AuditLog[]>([]);
  const [loadError, setLoadError] = useState("");
  const [page, setPage] = useState(1);
  const [day, setDay] = useState<LocalDay | null>(null);
  const [dayText, setDayText] = useState("");
  const latestLoad = useRef(0);

  const dayKey = day ? canonicalDay(day) : "";
  useEffect(() => {
    const ticket = ++latestLoad.current;
    const { dateFrom, dateTo } = dayBounds(day);
    getAuditLogs(dateFrom, dateTo, page)
      .then((answer) => {
        if (ticket !== latestLoad.current) return;
        setRows(answer ?? []);
        setLoadError("");
      })
      .catch((failure) => {
        if (ticket !== latestLoad.current) return;
        console.error("Failed to load audit logs:", failure);
        setLoadError(auditLoadError(failure));
        setRows([]);
      });
  }, [page, dayKey]);

  const typeDay = (text: string) => {
    setDayText(text);
    setDay(parseAuditDateInput(text));
    setPage(1);
  };
  const leaveDay = () => {
    if (!dayText.trim()) {
      setDay(null);
      setDayText("");
      return;
    }
    const parsed = parseAuditDateInput(dayText);
    if (parsed) setDayText(canonicalDay(parsed));
  };
  const clearDay = () => {
    setDay(null);
    setDayText("");
    setPage(1);
  };
  const pick = (value: string) => {
    const parsed = parseAuditDateInput(value);
    if (!parsed) return clearDay();
    setDay(parsed);
    setDayText(canonicalDay(parsed));
    setPage(1);
  };

  return {
    rows,
    loadError,
    page,
    setPage,
    day,
    dayText,
    dayKey,
    typeDay,
    leaveDay,
    clearDay,
    pick,
  };
}

export type AuditLogState = ReturnType<typeof useAuditLog>;
