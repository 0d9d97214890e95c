import { updateSettings, type SettingsDeps } from "../settings/settingsActions";
import type { AppState } from "../state/appState";
import type { ObservableState } from "../state/deps";
import type { AppStore } from "../state/store";
import { buildSessionSnapshot, sessionStateOf, type SessionRecord } from "./sessionRecord";
import { cancelSessionSave, scheduleSessionSave } from "./sessionSave";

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

/** The session as the window holds it, read when the save runs. */
export const sessionSnapshot = (store: AppStore) => (): SessionRecord =>
  buildSessionSnapshot(sessionStateOf(store.state, store.memory.scroll));

/** For the views' scroll reports: the session follows the reader's position. */
export function noteScrollReport(store: AppStore): void {
  if (sessionSavingActive(store.state)) scheduleSessionSave(sessionSnapshot(store));
}

export interface SaveSessionDeps extends SettingsDeps {
  /** Reads the session to save, at the moment the save runs. */
  readonly sessionSnapshot: () => SessionRecord;
}

/** The setting that turns session saving on or off: off drops a pending save, on saves once the restore is over. */
export function changeSaveSession(deps: SaveSessionDeps, saveSession: boolean): Promise<void> {
  const saved = updateSettings(deps.store, { saveSession });
  if (!saveSession) cancelSessionSave();
  else if (deps.store.state.startupDone) scheduleSessionSave(deps.sessionSnapshot);
  return saved;
}
