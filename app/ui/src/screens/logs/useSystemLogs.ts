import { useCallback, useEffect, useState } from "preact/hooks";
import { readSystemLogs, type SystemLogResponse } from "../../bridge/commands/logs";
import { errorText } from "../../bridge/ipc";

/** The log file's overview and parsed lines, read when the screen opens and on refresh. */
export function useSystemLogs() {
  const [response, setResponse] = useState<SystemLogResponse | null>(null);
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);

  const load = useCallback(async () => {
    setLoading(true);
    setLoadError(null);
    try {
      setResponse(await readSystemLogs());
    } catch (error) {
      setLoadError(errorText(error));
    } finally {
      setLoading(false);
    }
  }, []);
  useEffect(() => {
    load();
  }, [load]);

  return { response, loading, loadError, load };
}
