// The local AI analyst.
import { invoke } from "../ipc";

export interface AnalystRow {
  label: string;
  delta_monthly_waste?: number | null;
}

export interface AnalystSummary {
  total_monthly_waste?: number | null;
  delta_monthly_waste?: number | null;
  latest_scan_at?: number | null;
  providers?: AnalystRow[];
  accounts?: AnalystRow[];
  resource_types?: AnalystRow[];
}

export const getAiAnalystSummary = (windowDays: number) =>
  invoke<AnalystSummary>("get_ai_analyst_summary", { windowDays });
