// Deleting resources the user confirmed.
import { invoke } from "../ipc";
import type { EnrichedFinding } from "./scan";

export const confirmCleanup = (resources: readonly EnrichedFinding[], demoMode: boolean) =>
  invoke<void>("confirm_cleanup", { resources, demoMode });
