// The local AI analyst.
import type { AnalystSummary } from "../../screens/dashboard/insights";
import { invoke } from "../ipc";

export const getAiAnalystSummary = (windowDays: number) =>
  invoke<AnalystSummary>("get_ai_analyst_summary", { windowDays });
