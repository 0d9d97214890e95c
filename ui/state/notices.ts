import { describeError } from "../i18n/i18n";
import type { NoticeKind } from "./appState";
import type { AppStore } from "./store";

export const NOTICE_DURATION_MS = 5000;

/** Shows one notice, replacing any other; each gets its own five seconds. */
export function showNotice(store: AppStore, kind: NoticeKind, message: string): void {
  const { memory } = store;
  const id = ++memory.noticeSeq;
  clearTimeout(memory.noticeTimer);
  store.update({ notice: { kind, message, id } });
  memory.noticeTimer = setTimeout(() => {
    if (store.state.notice?.id === id) store.update({ notice: null });
  }, NOTICE_DURATION_MS);
}

export function showError(store: AppStore, error: unknown): void {
  showNotice(store, "error", describeError(error));
}

/** Runs a user's action; a failure becomes an error notice. Resolves true on success. */
export async function runAction(store: AppStore, action: () => Promise<unknown>): Promise<boolean> {
  try {
    await action();
    return true;
  } catch (error) {
    showError(store, error);
    return false;
  }
}
