import type { AppState } from "../state/appState";
import type { ObservableState } from "../state/deps";
import type { SessionRecord } from "./sessionRecord";
import { scheduleSessionSave } from "./sessionSave";

type SessionInputs = Pick<
  AppState,
  | "roots"
  | "openFiles"
  | "mainDoc"
  | "rightDoc"
  | "sidebarVisible"
  | "collapsedSections"
  | "paneRatio"
  | "sidebarWidth"
  | "startupDone"
  | "settings"
>;

/** True when a change touches what the session stores (documents' texts do not count). */
export function sessionInputsChanged(before: SessionInputs, after: SessionInputs): boolean {
  return (
    before.roots !== after.roots ||
    before.openFiles !== after.openFiles ||
    before.mainDoc?.path !== after.mainDoc?.path ||
    before.rightDoc?.path !== after.rightDoc?.path ||
    before.sidebarVisible !== after.sidebarVisible ||
    before.collapsedSections !== after.collapsedSections ||
    before.paneRatio !== after.paneRatio ||
    before.sidebarWidth !== after.sidebarWidth
  );
}

/** Sessions are written only once the restore is over and while the user wants them. */
export const sessionSavingActive = (state: Pick<AppState, "startupDone" | "settings">): boolean =>
  state.startupDone && state.settings.saveSession;

/**
 * Schedules a session save after every change of what the session holds.
 * Scroll positions live outside the state: their reports call
 * `scheduleSessionSave` themselves when `sessionSavingActive` holds.
 */
export function keepSessionSaved(
  store: ObservableState<SessionInputs>,
  snapshot: () => SessionRecord,
): () => void {
  let before = store.state;
  return store.subscribe(() => {
    const after = store.state;
    const changed = sessionInputsChanged(before, after);
    before = after;
    if (changed && sessionSavingActive(after)) scheduleSessionSave(snapshot);
  });
}
