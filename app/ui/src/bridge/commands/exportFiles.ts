// Export files written by the back end into the user's export folder.
import { invoke } from "../ipc";

export const saveExportFile = (filename: string, base64Data: string, openAfterSave: boolean) =>
  invoke<string | null>("save_export_file", { filename, base64Data, openAfterSave });

export const revealExportFile = (path: string) => invoke<void>("reveal_export_file", { path });
