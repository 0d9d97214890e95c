import { host, type FileContent } from "../bridge/commands";
import type { AppState, Pane } from "../state/appState";
import { hasPath, withMissing } from "../state/openFiles";
import { basename } from "../common/paths";
import { describeError, translate } from "../i18n/i18n";
import type { Notify, StateAccess } from "../state/deps";
import { subscribeHostEvent } from "../bridge/events";
import { withUnseen } from "../state/changeRecords";

// Another program rewrote, removed or re-created a listed document. Panes
// showing it read it again in place; list entries follow whether it exists.

export type ReloadState = Pick<
  AppState,
  "mainDoc" | "rightDoc" | "openFiles" | "reloadTimes" | "unseenChanges"
>;

export interface ReloadDeps {
  readonly store: StateAccess<ReloadState>;
  readonly notify: Notify;
  /** The reload stamp: local time in the web view's own format, whatever the UI language. */
  readonly now?: () => string;
}

const PANES: readonly Pane[] = ["main", "right"];

const shownIn = (state: ReloadState, pane: Pane): string | undefined =>
  (pane === "main" ? state.mainDoc : state.rightDoc)?.path;

/** The list with the entry's mark set; the same list when nothing changes, so nothing re-renders. */
function markMissing(state: ReloadState, path: string, missing: boolean): Partial<ReloadState> {
  const entry = state.openFiles.find((e) => e.path === path);
  return entry && entry.missing !== missing ? { openFiles: withMissing(state.openFiles, path, missing) } : {};
}

const fileExists = (path: string): Promise<boolean> =>
  host.statFile(path).then(
    (exists) => exists === true,
    () => false,
  );

/** Puts a fresh read into every pane that still shows the file once the read is back. */
function applyReload(store: ReloadDeps["store"], path: string, content: string, time: string): void {
  store.update((s) => {
    const doc: FileContent = { path, content };
    const panes = PANES.filter((pane) => shownIn(s, pane) === path);
    const reloadTimes = { ...s.reloadTimes };
    for (const pane of panes) reloadTimes[pane] = time;
    return {
      ...(panes.includes("main") ? { mainDoc: doc } : {}),
      ...(panes.includes("right") ? { rightDoc: doc } : {}),
      ...(panes.length > 0 ? { reloadTimes } : {}),
      ...markMissing(s, path, false),
    };
  });
}

async function reloadShown(path: string, deps: ReloadDeps): Promise<void> {
  const { store, notify, now = () => new Date().toLocaleTimeString() } = deps;
  try {
    const { content } = await host.readMarkdownFile(path);
    applyReload(store, path, content, now());
  } catch (error) {
    // The panes keep what they showed; the entry says whether the file is gone.
    if (await fileExists(path)) {
      notify("error", translate("reloadFailed", { error: describeError(error) }));
      return;
    }
    store.update((s) => markMissing(s, path, true));
    // The system's words ("No such file or directory") say less than this.
    notify("error", translate("fileGone", { name: basename(path) }));
  }
}

export async function handleFileChanged(path: string, deps: ReloadDeps): Promise<void> {
  const { state } = deps.store;
  if (PANES.some((pane) => shownIn(state, pane) === path)) {
    await reloadShown(path, deps);
    return;
  }
  if (!hasPath(state.openFiles, path)) return;
  const exists = await fileExists(path);
  // A listed file changed while no pane showed it: the list shows a dot until it is shown again.
  deps.store.update((s) => ({ ...markMissing(s, path, !exists), ...(exists ? withUnseen(s, path) : {}) }));
}

export function handleWatchError(text: string, notify: Notify): void {
  notify("error", translate("watchError", { error: text }));
}

/** Follows the host's change reports and watcher errors until the disposer runs. */
export function listenFileChanges(deps: ReloadDeps): () => void {
  const offChanged = subscribeHostEvent(
    "lumvar://file-changed",
    (path) => void handleFileChanged(path, deps),
  );
  const offError = subscribeHostEvent("lumvar://watch-error", (text) => handleWatchError(text, deps.notify));
  return () => {
    offChanged();
    offError();
  };
}
