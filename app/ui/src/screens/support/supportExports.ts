import { revealExport, saveTextExport } from "../../shared/fileExport";

const TEXT_TYPE = "text/plain;charset=utf-8;";

/** Saves the text under the name, then shows the saved file; nothing when the save is cancelled. */
export async function saveAndReveal(text: string, name: string, mediaType = TEXT_TYPE) {
  const path = await saveTextExport(text, name, mediaType);
  if (path) await revealExport(path);
}

/** A button's handler that runs the action and only logs its failure. */
export const quietly = (label: string, action: () => Promise<unknown>) => () => {
  action().catch((error) => console.warn(`${label} failed:`, error));
};
