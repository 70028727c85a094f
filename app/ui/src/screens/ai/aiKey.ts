// The AI key is stored with the endpoint it was entered for, {"api_key": ..., "endpoint": ...},
// so that it only ever goes there: the program keeps the stored key for a masked form sent back
// only while the endpoint is the same, and otherwise asks for the key again. A key stored before
// keys named their endpoint reads back as bare masked text.

export interface StoredAiKey {
  /** The key's masked form, as the program shows it; empty when none is stored. */
  masked: string;
  /** The endpoint it was entered for; null for a key stored bare. */
  endpoint: string | null;
}

/** The masked stored value as get_setting answers it. */
export function readAiKey(shown: string | null | undefined): StoredAiKey {
  const text = shown ?? "";
  try {
    const record: unknown = JSON.parse(text);
    if (record && typeof record === "object" && !Array.isArray(record)) {
      const { api_key, endpoint } = record as Record<string, unknown>;
      return {
        masked: typeof api_key === "string" ? api_key : "",
        endpoint: typeof endpoint === "string" ? endpoint : "",
      };
    }
  } catch {
    // a bare key
  }
  return { masked: text, endpoint: null };
}

/**
 * What to save for the key field: empty removes the stored key; otherwise the key (the masked
 * form unchanged, anything else trimmed) with the endpoint, trimmed.
 */
export function aiKeyToSave(field: string, masked: string, endpoint: string): string {
  const key = field === masked ? field : field.trim();
  if (!key) return "";
  return JSON.stringify({ api_key: key, endpoint: endpoint.trim() });
}
