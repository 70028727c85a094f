import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import {
  getGovernanceStats,
  getOrgUnitLifecycleSummary,
  type GovernanceStatsResponse,
  type OrgLifecycleRow,
} from "../../bridge/commands/governance";
import { errorText } from "../../bridge/ipc";
import { isDemoMode } from "../../shell/preferences";

/**
 * The governance figures of the chosen window and the org lifecycle rows, loaded again when the
 * window changes; only the newest load's answer is kept.
 */
export function useGovernanceStats() {
  const [windowDays, setWindowDays] = useState<number>(30);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState("");
  const [stats, setStats] = useState<GovernanceStatsResponse | null>(null);
  const [orgRows, setOrgRows] = useState<OrgLifecycleRow[]>([]);
  const latestLoad = useRef(0);

  const load = useCallback(async (days: number) => {
    const ticket = ++latestLoad.current;
    setLoading(true);
    setLoadError("");
    const demoMode = isDemoMode();
    try {
      const [answer, org] = await Promise.all([
        getGovernanceStats(days, demoMode),
        getOrgUnitLifecycleSummary().catch(() => []),
      ]);
      if (ticket !== latestLoad.current) return;
      setStats(answer);
      setOrgRows(org ?? []);
    } catch (failure) {
      if (ticket === latestLoad.current) setLoadError(errorText(failure));
    } finally {
      if (ticket === latestLoad.current) setLoading(false);
    }
  }, []);
  useEffect(() => {
    load(windowDays);
  }, [windowDays, load]);

  return {
    windowDays,
    setWindowDays,
    loading,
    loadError,
    stats,
    orgRows,
    reload: () => load(windowDays),
  };
}
