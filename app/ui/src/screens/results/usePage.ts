import { useState } from "preact/hooks";

/** Rows per page of the findings table: a large scan's rows are never all in the document. */
export const PAGE_SIZE = 100;

/** A page of a list as the pager shows it. */
export interface PageView {
  index: number;
  pages: number;
  first: number;
  rows: readonly unknown[];
  show: (index: number) => void;
}

/**
 * The page of a list shown, starting on the first page whenever `resetOn` changes (new filters
 * or a new list), and kept within the list when it shrinks (rows ignored or deleted).
 */
export function usePage<T>(rows: readonly T[], resetOn: unknown) {
  const [state, setState] = useState({ of: resetOn, index: 0 });
  const pages = Math.max(1, Math.ceil(rows.length / PAGE_SIZE));
  const wanted = state.of === resetOn ? state.index : 0;
  const index = Math.min(wanted, pages - 1);
  const show = (next: number) =>
    setState({ of: resetOn, index: Math.max(0, Math.min(next, pages - 1)) });
  return {
    index,
    pages,
    first: index * PAGE_SIZE,
    rows: rows.slice(index * PAGE_SIZE, (index + 1) * PAGE_SIZE),
    show,
  };
}
