/** Back/forward history of one pane. */
export interface PaneHistory {
  /** Visited files, oldest first. */
  readonly stack: readonly string[];
  /** Position of the current file in stack; -1 when empty. */
  readonly idx: number;
}

export const HISTORY_LIMIT = 50;

export const emptyHistory = (): PaneHistory => ({ stack: [], idx: -1 });

/** Adds a visit after the current position, dropping the forward entries and the oldest beyond the limit. */
export function pushHistory(history: PaneHistory, path: string): PaneHistory {
  if (history.stack[history.idx] === path) return history;
  const stack = [...history.stack.slice(0, history.idx + 1), path];
  if (stack.length > HISTORY_LIMIT) stack.splice(0, stack.length - HISTORY_LIMIT);
  return { stack, idx: stack.length - 1 };
}

/** The position and path one step away, or null when that leaves the stack. */
export function historyStep(history: PaneHistory, step: -1 | 1): { idx: number; path: string } | null {
  const idx = history.idx + step;
  const path = history.stack[idx];
  return path === undefined || idx < 0 ? null : { idx, path };
}

export const canGoBack = (history: PaneHistory): boolean => history.idx > 0;

export const canGoForward = (history: PaneHistory): boolean =>
  history.idx >= 0 && history.idx < history.stack.length - 1;
