import { revealExportFile, saveExportFile } from "../bridge/commands/exportFiles";

export interface ExportOptions {
  openAfterSave?: boolean;
}

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  const chunk = 0x8000; // keeps String.fromCharCode's argument list small
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

function downloadInBrowser(file: Blob, fileName: string): void {
  const url = URL.createObjectURL(file);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

/**
 * Saves a file through the back end (into the user's Downloads folder) and resolves with its
 * full path; when that fails, hands the file to the web view as a download and resolves with
 * nothing.
 */
export async function saveBlobExport(
  file: Blob | null | undefined,
  fileName: string,
  options: ExportOptions = {},
): Promise<string | undefined> {
  if (!file || file.size === 0) throw new Error("Generated export file is empty.");
  return saveEncodedExport(file, null, fileName, options);
}

/**
 * `saveBlobExport` of a file whose Base64 text was made already (off the page's main thread,
 * for a large one); with none it is made here.
 */
export async function saveEncodedExport(
  file: Blob,
  base64: string | null,
  fileName: string,
  options: ExportOptions = {},
): Promise<string | undefined> {
  if (file.size === 0) throw new Error("Generated export file is empty.");
  try {
    const base64Data = base64 ?? bytesToBase64(new Uint8Array(await file.arrayBuffer()));
    const path = await saveExportFile(fileName, base64Data, options.openAfterSave ?? false);
    const trimmed = typeof path === "string" ? path.trim() : "";
    if (trimmed) return trimmed;
    console.warn("save_export_file returned no path; falling back to a browser download.");
  } catch (error) {
    console.warn("Saving through the back end failed; falling back to a browser download:", error);
  }
  downloadInBrowser(file, fileName);
  return undefined;
}

export function saveTextExport(
  text: string,
  fileName: string,
  mediaType = "text/plain;charset=utf-8;",
  options: ExportOptions = {},
): Promise<string | undefined> {
  return saveBlobExport(new Blob([text], { type: mediaType }), fileName, options);
}

/** Shows a saved file in the system's file manager; the back end's failure passes through. */
export async function revealExport(path: string | null | undefined): Promise<void> {
  const trimmed = String(path ?? "").trim();
  if (!trimmed) throw new Error("Export path is empty.");
  await revealExportFile(trimmed);
}
