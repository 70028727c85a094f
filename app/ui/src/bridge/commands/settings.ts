// Stored settings: one text value per key.
import { invoke } from "../ipc";

export const getSetting = (key: string) => invoke<string | null>("get_setting", { key });

export const saveSetting = (key: string, value: string) =>
  invoke<void>("save_setting", { key, value });
