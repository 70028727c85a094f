/** Opens another screen, optionally with a filter for it. */
export type Navigate = (id: string, filter?: Record<string, unknown> | null) => void;
