import { host, type FileContent } from "../bridge/commands";
import { paneDoc, type AppState, type Pane } from "../state/appState";
import { currentEntry, emptyHistory, historyStep, pushHistory, pushJump, withPlace } from "../state/history";
import { showError } from "../state/notices";
import {
  afterShowInMain,
  afterShowInRight,
  hasPath,
  successorAfterRemoval,
  withMissing,
  withoutPreview,
} from "../state/openFiles";
import type { OpenFile, OpenFileList, ShowMode } from "../state/openFiles";
import { defaultScrollPosition, type ScrollPosition } from "../document";
import { loadDocumentView } from "./documentView";
import type { AppStore } from "../state/store";

// Operations that put files into the panes. Each reads the state when it
// starts and applies list changes to the list current when its read completes,
// so changes made meanwhile survive. Overlapping reads are not cancelled: the
// last to complete decides what a pane shows.

/** Keeps where the reader is in the pane's current visit, as they leave it for another. */
function leavePlace(store: AppStore, pane: Pane): void {
  const history = store.memory.history[pane];
  const shown = paneDoc(store.state, pane)?.path;
  if (shown === undefined || currentEntry(history)?.path !== shown) return;
  const place = store.memory.places[pane].here() ?? store.memory.scroll[pane].get(shown);
  if (place) store.memory.history[pane] = withPlace(history, place);
}

/** Adds a visit to a pane's history; returns 1 when the history changed, for the render counter. */
function recordVisit(store: AppStore, pane: Pane, path: string): number {
  if (store.memory.navigating > 0) return 0;
  leavePlace(store, pane);
  const before = store.memory.history[pane];
  const after = pushHistory(before, path);
  store.memory.history[pane] = after;
  return after === before ? 0 : 1;
}

function setHistory(store: AppStore, pane: Pane, history = emptyHistory()): void {
  store.memory.history[pane] = history;
  store.update((s) => ({ historyTick: s.historyTick + 1 }));
}

/** A failed read: tell the user, then mark the entry missing if the file is gone. */
async function readFailed(store: AppStore, path: string, error: unknown): Promise<void> {
  showError(store, error);
  const exists = await host.statFile(path).catch(() => false);
  if (!exists) store.update((s) => ({ openFiles: withMissing(s.openFiles, path, true) }));
}

function docPatch(pane: Pane, doc: FileContent | null): Partial<AppState> {
  return pane === "main" ? { mainDoc: doc } : { rightDoc: doc };
}

/**
 * A jump within the file a pane shows, made in its view: the place it left
 * goes into the pane's history, so Back returns there.
 */
export function recordJump(store: AppStore, pane: Pane, path: string, from: ScrollPosition): void {
  if (paneDoc(store.state, pane)?.path !== path) return;
  store.memory.history[pane] = pushJump(store.memory.history[pane], path, from);
  store.update((s) => ({ historyTick: s.historyTick + 1 }));
}

/** Scrolls the file a pane shows to a heading, as a jump its history keeps. */
function jumpInPane(store: AppStore, pane: Pane, path: string, fragment: string): boolean {
  const places = store.memory.places[pane];
  const from = places.here();
  if (!places.showFragment(fragment)) return false;
  if (from) recordJump(store, pane, path, from);
  return true;
}

/** Marks the pane busy while the host reads `path`; null clears the mark if it is still `was`'s. */
function setReading(store: AppStore, pane: Pane, path: string | null, was?: string): void {
  store.update((s) =>
    path === null && s.reading[pane] !== was ? {} : { reading: { ...s.reading, [pane]: path } },
  );
}

async function loadIntoPane(
  store: AppStore,
  pane: Pane,
  path: string,
  listUpdate: (list: OpenFileList) => OpenFile[],
  fragment: string | null = null,
): Promise<boolean> {
  const shownBefore = paneDoc(store.state, pane)?.path;
  if (fragment && path === shownBefore) {
    jumpInPane(store, pane, path, fragment);
    store.update((s) => ({ openFiles: listUpdate(s.openFiles) }));
    return true;
  }
  let content: string;
  // The view's code loads while the host reads the file.
  void loadDocumentView();
  setReading(store, pane, path);
  try {
    ({ content } = await host.readMarkdownFile(path));
  } catch (error) {
    setReading(store, pane, null, path);
    await readFailed(store, path, error);
    return false;
  }
  const visited = path !== shownBefore ? recordVisit(store, pane, path) : 0;
  // Once the file has rendered, its view scrolls to the heading asked for.
  store.memory.places[pane].expect(path, fragment);
  store.update((s) => ({
    ...docPatch(pane, { path, content }),
    reading: s.reading[pane] === path ? { ...s.reading, [pane]: null } : s.reading,
    historyTick: s.historyTick + visited,
    reloadTimes: { ...s.reloadTimes, [pane]: null },
    openFiles: listUpdate(s.openFiles),
  }));
  return true;
}

/**
 * Loads a file into the main pane; with a fragment, scrolled to the heading
 * it names (without reading the file again when it is already shown).
 * Resolves true when it is shown.
 */
export function showInMain(
  store: AppStore,
  path: string,
  mode: ShowMode,
  fragment: string | null = null,
): Promise<boolean> {
  return loadIntoPane(store, "main", path, (list) => afterShowInMain(list, path, mode), fragment);
}

/** Loads a file into the right pane, opening it if closed; the file becomes kept. */
export function showInRight(store: AppStore, path: string, fragment: string | null = null): Promise<boolean> {
  return loadIntoPane(store, "right", path, (list) => afterShowInRight(list, path), fragment);
}

export function showInPane(
  store: AppStore,
  pane: Pane,
  path: string,
  mode: ShowMode = "show",
): Promise<boolean> {
  return pane === "main" ? showInMain(store, path, mode) : showInRight(store, path);
}

export function closeRight(store: AppStore): void {
  store.update((s) => ({
    rightDoc: null,
    focusedPane: "main",
    reloadTimes: { ...s.reloadTimes, right: null },
  }));
  setHistory(store, "right");
}

function emptyMainPane(store: AppStore): void {
  store.update((s) => ({ mainDoc: null, reloadTimes: { ...s.reloadTimes, main: null } }));
}

/** Removes an entry from the list; nothing on disk is touched. */
export async function closeOpenFile(store: AppStore, path: string): Promise<void> {
  const { mainDoc, rightDoc, openFiles } = store.state;
  if (!hasPath(openFiles, path)) return;
  const { list, next } = successorAfterRemoval(openFiles, path);
  store.update({ openFiles: list });
  if (rightDoc?.path === path) closeRight(store);
  if (mainDoc?.path !== path) return;
  if (next) await showInMain(store, next.path, "show");
  else emptyMainPane(store);
}

/** The visit one step away in a pane's history, while the pane shows a document's history at all. */
function historyTarget(store: AppStore, pane: Pane, step: -1 | 1) {
  if (pane === "right" && !store.state.rightDoc) return null;
  return historyStep(store.memory.history[pane], step);
}

export const canNavigate = (store: AppStore, pane: Pane, step: -1 | 1): boolean =>
  historyTarget(store, pane, step) !== null;

/** One step back (-1) or forward (+1) in a pane's history. */
export async function navigateHistory(store: AppStore, pane: Pane, step: -1 | 1): Promise<void> {
  const target = historyTarget(store, pane, step);
  if (!target) return;
  leavePlace(store, pane);
  setHistory(store, pane, { ...store.memory.history[pane], idx: target.idx });
  const { path, place } = target.entry;
  if (path === paneDoc(store.state, pane)?.path) {
    // A jump within the file shown: back to the place, without reading it again.
    store.memory.places[pane].moveTo(place ?? defaultScrollPosition());
    return;
  }
  if (place) store.memory.scroll[pane].set(path, place);
  store.memory.navigating += 1;
  try {
    if (pane === "right") await showInRight(store, path);
    else await showInMain(store, path, hasPath(store.state.openFiles, path) ? "show" : "preview");
  } finally {
    store.memory.navigating -= 1;
  }
}

/** Close-file command: the focused pane's file goes and the next open file shows; with none left, the window. */
export async function closeFocusedFile(store: AppStore): Promise<void> {
  const { focusedPane, mainDoc, rightDoc } = store.state;
  if (focusedPane === "right") {
    if (rightDoc) closeRight(store);
    return;
  }
  if (!mainDoc) {
    host.hideMainWindow().catch(() => undefined);
    return;
  }
  if (rightDoc) {
    // The right file moves to the main pane at the place the reader had reached.
    const { scroll } = store.memory;
    scroll.main.set(rightDoc.path, scroll.right.get(rightDoc.path) ?? defaultScrollPosition());
    closeRight(store);
    await showInMain(store, rightDoc.path, "show");
    return;
  }
  if (hasPath(store.state.openFiles, mainDoc.path)) {
    // As a browser closes a tab: the file leaves the list and the next one shows.
    await closeOpenFile(store, mainDoc.path);
    return;
  }
  store.update((s) => ({
    mainDoc: null,
    reloadTimes: { ...s.reloadTimes, main: null },
    openFiles: withoutPreview(s.openFiles),
  }));
}

export async function toggleRightPane(store: AppStore): Promise<void> {
  const { mainDoc, rightDoc } = store.state;
  if (rightDoc) closeRight(store);
  else if (mainDoc) await showInRight(store, mainDoc.path);
}

export function setOutlineOpen(store: AppStore, pane: Pane, open: boolean): void {
  store.update((s) =>
    s.outlineOpen[pane] === open ? {} : { outlineOpen: { ...s.outlineOpen, [pane]: open } },
  );
}

export function setOutlineAvailable(store: AppStore, pane: Pane, available: boolean): void {
  store.update((s) =>
    s.outlineAvailable[pane] === available
      ? {}
      : { outlineAvailable: { ...s.outlineAvailable, [pane]: available } },
  );
}

/** The focused pane's document has an outline to show or hide. */
export const canToggleOutline = (state: AppState): boolean =>
  state.outlineAvailable[state.focusedPane] && paneDoc(state, state.focusedPane) !== null;

/** Flips the focused pane's outline, only while its document has one. */
export function toggleOutline(store: AppStore): void {
  if (!canToggleOutline(store.state)) return;
  const { focusedPane, outlineOpen } = store.state;
  setOutlineOpen(store, focusedPane, !outlineOpen[focusedPane]);
}
