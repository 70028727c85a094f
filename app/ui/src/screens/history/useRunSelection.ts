import { useRef, useState } from "preact/hooks";
import { getProviderRulesConfig } from "../../bridge/commands/accounts";
import { coverageRows, type Check, type CoverageRow, type ParsedRun } from "./history";

/** The checks of a provider as the coverage report names them. */
export const providerChecks = async (provider: string): Promise<Check[]> => {
  const rules = await getProviderRulesConfig(provider);
  return (rules ?? []).map((rule) => ({
    id: String(rule.id ?? "").trim(),
    name: String(rule.name ?? "").trim(),
  }));
};

/**
 * The run shown in detail, with the run before it and its coverage report, which loads after the
 * choice (an answer for a run no longer chosen is dropped).
 */
export function useRunSelection(parsed: readonly ParsedRun[]) {
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const [coverage, setCoverage] = useState<CoverageRow[]>([]);
  const [coverageLoading, setCoverageLoading] = useState(false);
  const selectedRef = useRef<number | null>(null);

  const index = parsed.findIndex((run) => run.item.id === selectedId);
  const selected = index >= 0 ? parsed[index] : null;
  const prior = index >= 0 ? (parsed[index + 1] ?? null) : null;

  const select = (run: ParsedRun) => {
    setSelectedId(run.item.id);
    selectedRef.current = run.item.id;
    setCoverage([]);
    setCoverageLoading(true);
    coverageRows(run.findings, run.accounts, providerChecks, run.item.check_failures)
      .then((rows) => {
        if (selectedRef.current === run.item.id) setCoverage(rows);
      })
      .catch(() => selectedRef.current === run.item.id && setCoverage([]))
      .finally(() => selectedRef.current === run.item.id && setCoverageLoading(false));
  };
  const close = () => {
    setSelectedId(null);
    selectedRef.current = null;
  };

  return { selectedId, selected, prior, coverage, coverageLoading, select, close };
}
