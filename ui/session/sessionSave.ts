import { host } from "../bridge/commands";
import type { SessionRecord } from "./sessionRecord";

// One timer for the whole window: scroll reports arrive many times a second,
// and only the state at the end of a pause is worth writing.

export const SESSION_SAVE_DELAY_MS = 500;
export const SESSION_SAVE_FAILED = "[lumvar] session save failed:";

let timer: ReturnType<typeof setTimeout> | undefined;

/**
 * Restarts the one pending save. When it fires, `snapshot` reads the state
 * current at that moment, so callers pass a reader, never a copy.
 */
export function scheduleSessionSave(snapshot: () => SessionRecord): void {
  clearTimeout(timer);
  timer = setTimeout(() => {
    timer = undefined;
    let data: string;
    try {
      data = JSON.stringify(snapshot());
    } catch (error) {
      console.warn(SESSION_SAVE_FAILED, error);
      return;
    }
    host.saveSession(data).catch((error: unknown) => console.warn(SESSION_SAVE_FAILED, error));
  }, SESSION_SAVE_DELAY_MS);
}

/**
 * Writes the session now, in place of any pending save; for a window about
 * to close. Resolves when the write is done or has failed (a failure is
 * logged: closing goes on).
 */
export async function saveSessionNow(snapshot: () => SessionRecord): Promise<void> {
  cancelSessionSave();
  try {
    await host.saveSession(JSON.stringify(snapshot()));
  } catch (error) {
    console.warn(SESSION_SAVE_FAILED, error);
  }
}

export function cancelSessionSave(): void {
  clearTimeout(timer);
  timer = undefined;
}

export function sessionSavePending(): boolean {
  return timer !== undefined;
}
