import { host } from "../bridge/commands";
import type { AppState } from "../state/appState";
import type { OpenFile } from "../state/openFiles";
import { describeError } from "../i18n/i18n";
import type { Notify, ObservableState } from "../state/deps";

// The host watches exactly the documents of the open-file list, kept and
// preview alike, in list order. Flags (missing, preview) do not change it.

export const watchPaths = (list: readonly OpenFile[]): string[] => list.map((e) => e.path);

/** True when the sequence of paths differs: added, removed or moved entries. */
export function watchSetChanged(before: readonly string[], after: readonly string[]): boolean {
  return before.length !== after.length || before.some((path, i) => path !== after[i]);
}

export function sendWatchSet(paths: readonly string[], notify: Notify): Promise<void> {
  return host.watchFiles(paths).then(
    () => undefined,
    (error: unknown) => notify("error", describeError(error)),
  );
}

/**
 * Sends the watch set whenever the open paths change. Before the start-up
 * restore has finished an empty list is not sent: the host watches nothing yet.
 */
export function keepWatchSetCurrent(
  store: ObservableState<Pick<AppState, "openFiles" | "startupDone">>,
  notify: Notify,
): () => void {
  let seen = watchPaths(store.state.openFiles);
  let sentAny = false;
  const check = () => {
    const next = watchPaths(store.state.openFiles);
    if (!watchSetChanged(seen, next)) return;
    seen = next;
    if (next.length === 0 && !store.state.startupDone && !sentAny) return;
    sentAny = true;
    void sendWatchSet(next, notify);
  };
  const unsubscribe = store.subscribe(check);
  if (seen.length > 0) {
    sentAny = true;
    void sendWatchSet(seen, notify);
  }
  return unsubscribe;
}
