// Deleting resources the user confirmed.
import type { EnrichedFinding } from "../../screens/results/findings";
import { invoke } from "../ipc";

export const confirmCleanup = (resources: readonly EnrichedFinding[], demoMode: boolean) =>
  invoke<void>("confirm_cleanup", { resources, demoMode });
