import { initialAppState, type AppState, type Pane, type PerPane } from "./appState";
import { emptyHistory, type PaneHistory } from "./history";
import { createStore, type Store } from "../common/store";
import { ChangeTracker, ViewPlaces, type ScrollPosition } from "../document";
import { noteShownDocuments, type ShownTexts } from "./changeRecords";

/**
 * What handlers need but the screen does not render directly. Kept out of
 * AppState so that scroll reports do not re-render the window.
 */
export interface AppMemory {
  history: Record<Pane, PaneHistory>;
  scroll: PerPane<Map<string, ScrollPosition>>;
  /** Back/forward loads in flight; while any runs, loads do not add history. */
  navigating: number;
  noticeSeq: number;
  noticeTimer: ReturnType<typeof setTimeout> | undefined;
  /** The text each listed file last showed in a pane, to tell what changed when it shows again. */
  shown: ShownTexts;
  /** The change marks of each pane's view: their count, and stepping through them. */
  readonly changeMarks: PerPane<ChangeTracker>;
  /** Each pane's view as its history reaches it: the reader's place, and a heading to show after a load. */
  readonly places: PerPane<ViewPlaces>;
}

/** The application's state with the memory its handlers share. */
export interface AppStore extends Store<AppState> {
  readonly memory: AppMemory;
}

// The enlarged diagram belongs to the document it came from: any change of
// either pane's document, or of the colour scheme, closes it.
function closeStaleLightbox(before: AppState, after: AppState): AppState {
  if (after.lightboxFigure === null) return after;
  const docChanged = (a: AppState["mainDoc"], b: AppState["mainDoc"]) =>
    a?.path !== b?.path || a?.content !== b?.content;
  const stale =
    docChanged(before.mainDoc, after.mainDoc) ||
    docChanged(before.rightDoc, after.rightDoc) ||
    before.themeTick !== after.themeTick;
  return stale ? { ...after, lightboxFigure: null } : after;
}

export function createAppStore(initial: AppState = initialAppState()): AppStore {
  const memory: AppMemory = {
    history: { main: emptyHistory(), right: emptyHistory() },
    scroll: { main: new Map(), right: new Map() },
    navigating: 0,
    noticeSeq: 0,
    noticeTimer: undefined,
    shown: new Map(),
    changeMarks: { main: new ChangeTracker(), right: new ChangeTracker() },
    places: { main: new ViewPlaces(), right: new ViewPlaces() },
  };
  const settle = (before: AppState, after: AppState) =>
    closeStaleLightbox(before, noteShownDocuments(before, after, memory.shown));
  return Object.assign(createStore(initial, settle), { memory });
}
