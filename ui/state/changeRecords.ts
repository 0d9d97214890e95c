import type { AppState, ChangeRecord } from "./appState";
import type { Store } from "../common/store";

// What changed in a file since a pane last showed it. Every time a pane
// starts showing a text, it is compared with the text last shown for that
// path in this run: after a reload on change, after opening a listed file
// that changed while no pane showed it, after the header's reload. The
// record lasts until the file changes again, the reader clears it, or the
// file leaves the list.

/** The text each listed path showed last in a pane, in this run. */
export type ShownTexts = Map<string, string>;

const shownDocs = (state: AppState) => [state.mainDoc, state.rightDoc];

/**
 * The state after a change, with change records for the texts the panes
 * start showing and the unseen marks of the files they show dropped.
 * Records and remembered texts of files no longer listed go.
 */
export function noteShownDocuments(before: AppState, after: AppState, shown: ShownTexts): AppState {
  let changes = after.changes;
  let unseen = after.unseenChanges;
  for (const doc of shownDocs(after)) {
    if (!doc || shownDocs(before).some((old) => old?.path === doc.path && old.content === doc.content))
      continue;
    const last = shown.get(doc.path);
    if (last !== undefined && last !== doc.content && after.settings.markChanges) {
      changes = { ...changes, [doc.path]: { base: last, text: doc.content } };
    }
    shown.set(doc.path, doc.content);
    if (unseen.includes(doc.path)) unseen = unseen.filter((path) => path !== doc.path);
  }
  if (after.openFiles !== before.openFiles) {
    const listed = new Set(after.openFiles.map((entry) => entry.path));
    for (const doc of shownDocs(after)) if (doc) listed.add(doc.path);
    for (const path of shown.keys()) if (!listed.has(path)) shown.delete(path);
    if (Object.keys(changes).some((path) => !listed.has(path))) {
      changes = Object.fromEntries(Object.entries(changes).filter(([path]) => listed.has(path)));
    }
    if (unseen.some((path) => !listed.has(path))) unseen = unseen.filter((path) => listed.has(path));
  }
  return changes === after.changes && unseen === after.unseenChanges
    ? after
    : { ...after, changes, unseenChanges: unseen };
}

/** The comparison a pane showing `path` with `content` marks, or null. */
export function changeBaseFor(state: AppState, path: string, content: string): string | null {
  if (!state.settings.markChanges) return null;
  const record: ChangeRecord | undefined = state.changes[path];
  return record && record.text === content ? record.base : null;
}

/** The state without the change record of `path`: its marks come off. */
export function withoutChange(state: AppState, path: string): Partial<AppState> {
  if (!(path in state.changes)) return {};
  const changes = { ...state.changes };
  delete changes[path];
  return { changes };
}

/** The state with `path` marked as changed while unseen. */
export function withUnseen(state: Pick<AppState, "unseenChanges">, path: string): Partial<AppState> {
  return state.unseenChanges.includes(path) ? {} : { unseenChanges: [...state.unseenChanges, path] };
}

/** Takes the marks off the focused pane's file, in every pane that shows it. */
export function clearFocusedChanges(store: Store<AppState>): void {
  store.update((s) => {
    const doc = s.focusedPane === "main" ? (s.mainDoc ?? s.rightDoc) : (s.rightDoc ?? s.mainDoc);
    return doc ? withoutChange(s, doc.path) : {};
  });
}
