import { invoke } from "../ipc";

/** How the program's opening of its data file stands (the back end's DataFileStatus). */
export interface DataFileStatus {
  /** "waiting": another program holds the file's lock; "unavailable": it cannot be opened. */
  state: "opening" | "waiting" | "open" | "unavailable";
  path: string;
  /** Why it waits or cannot be opened, in the store's words. */
  reason?: string;
}

/** Sent by the back end whenever the status changes; its payload is the status. */
export const dataFileStatusEvent = "data-file-status";

export const getDataFileStatus = () => invoke<DataFileStatus>("get_data_file_status");
