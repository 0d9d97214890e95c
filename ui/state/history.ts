import type { ScrollPosition } from "../document";

/** One place in a pane's history: a file, and where the reader was in it when they left. */
export interface HistoryEntry {
  readonly path: string;
  /** Taken when the reader leaves the entry; null until then (the file's remembered place applies). */
  readonly place: ScrollPosition | null;
}

/** Back/forward history of one pane: visited files and jumps within them. */
export interface PaneHistory {
  /** Visits, oldest first. */
  readonly stack: readonly HistoryEntry[];
  /** Position of the current visit in stack; -1 when empty. */
  readonly idx: number;
}

export const HISTORY_LIMIT = 50;

export const emptyHistory = (): PaneHistory => ({ stack: [], idx: -1 });

/** The current visit, if any. */
export const currentEntry = (history: PaneHistory): HistoryEntry | undefined => history.stack[history.idx];

function pushEntry(history: PaneHistory, entry: HistoryEntry): PaneHistory {
  const stack = [...history.stack.slice(0, history.idx + 1), entry];
  if (stack.length > HISTORY_LIMIT) stack.splice(0, stack.length - HISTORY_LIMIT);
  return { stack, idx: stack.length - 1 };
}

/** Adds a file visit after the current position, dropping the forward entries and the oldest beyond the limit. */
export function pushHistory(history: PaneHistory, path: string): PaneHistory {
  if (currentEntry(history)?.path === path) return history;
  return pushEntry(history, { path, place: null });
}

/** Keeps where the reader is in the current visit, as they leave it. */
export function withPlace(history: PaneHistory, place: ScrollPosition): PaneHistory {
  const entry = currentEntry(history);
  if (!entry) return history;
  const stack = [...history.stack];
  stack[history.idx] = { ...entry, place };
  return { ...history, stack };
}

/**
 * A jump within the shown file (an outline entry, a `#fragment` link, a
 * footnote): the place it left is kept in the current visit and the jump
 * becomes a visit of its own, so Back returns to where the reader was.
 */
export function pushJump(history: PaneHistory, path: string, from: ScrollPosition): PaneHistory {
  const entry = currentEntry(history);
  const kept = entry?.path === path ? withPlace(history, from) : pushEntry(history, { path, place: from });
  return pushEntry(kept, { path, place: null });
}

/** The position and visit one step away, or null when that leaves the stack. */
export function historyStep(
  history: PaneHistory,
  step: -1 | 1,
): { readonly idx: number; readonly entry: HistoryEntry } | null {
  const idx = history.idx + step;
  const entry = history.stack[idx];
  return entry === undefined || idx < 0 ? null : { idx, entry };
}

export const canGoBack = (history: PaneHistory): boolean => history.idx > 0;

export const canGoForward = (history: PaneHistory): boolean =>
  history.idx >= 0 && history.idx < history.stack.length - 1;
