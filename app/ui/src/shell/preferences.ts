/** Keys of the web view's local storage. */
export const storageKeys = {
  theme: "theme",
  fontSize: "fontSize",
  // Also read by index.html: its copy of the first screen is the render outside demo mode.
  demoMode: "vdn_is_demo_mode",
  feedbackHistory: "vdn_feedback_history",
  feedbackHistoryUnreadable: "vdn_feedback_history_unreadable",
  aiMode: "vdn_ai_mode",
  aiEndpoint: "vdn_ai_endpoint",
  aiModel: "vdn_ai_model",
  aiApiKey: "vdn_ai_api_key",
  aiAllowExternal: "vdn_ai_allow_external",
} as const;

export type Theme = "dark" | "light";
export type FontSize = "small" | "medium" | "large";

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Any stored value other than "dark" means light; nothing stored means dark. */
export function storedTheme(): Theme {
  return (read(storageKeys.theme) ?? "dark") === "dark" ? "dark" : "light";
}

export function rootFontSize(size: string | null): string {
  if (size === "small") return "16px";
  if (size === "large") return "20px";
  return "18px";
}

/** Applies the stored theme and font size to the document (the shell does it at mount). */
export function applyStoredAppearance(doc: Document = document): void {
  const dark = storedTheme() === "dark";
  for (const element of [doc.documentElement, doc.body]) {
    element.classList.toggle("dark", dark);
    element.style.background = "";
  }
  doc.documentElement.style.fontSize = rootFontSize(read(storageKeys.fontSize));
}

/** Demo mode is on exactly while the key holds "true". */
export function isDemoMode(): boolean {
  return read(storageKeys.demoMode) === "true";
}
