import { useEffect, useState } from "preact/hooks";
import { readFeedbackHistory, writeFeedbackHistory, type FeedbackRecord } from "./feedback";

/**
 * The feedback records kept on this machine: read when the screen opens, a new one added in
 * front and written at once, and a refresh that writes them again (which also replaces a stored
 * history that could not be read).
 */
export function useFeedbackHistory() {
  const [records, setRecords] = useState<FeedbackRecord[]>([]);
  const [unreadable, setUnreadable] = useState(false);
  const [refreshing, setRefreshing] = useState(false);

  useEffect(() => {
    try {
      const stored = readFeedbackHistory();
      setRecords(stored.records);
      setUnreadable(stored.unreadable !== null);
    } catch (error) {
      console.error("Failed to read the feedback history:", error);
    }
  }, []);

  /** Whether the history with the record in front could be written. */
  const add = (record: FeedbackRecord): boolean => {
    const next = [record, ...records];
    setRecords(next);
    try {
      writeFeedbackHistory(next);
      setUnreadable(false);
      return true;
    } catch (error) {
      console.error("Failed to save feedback:", error);
      return false;
    }
  };

  const refresh = () => {
    setRefreshing(true);
    try {
      writeFeedbackHistory(records);
      setUnreadable(false);
    } catch (error) {
      console.error("Failed to write the feedback history:", error);
    }
    setTimeout(() => setRefreshing(false), 250);
  };

  return { records, unreadable, refreshing, add, refresh };
}
