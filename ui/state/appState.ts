import type { FileContent, NodeEntry, ThemeChoice } from "../bridge/commands";
import type { Locale } from "../i18n/i18n";
import { DEFAULT_PANE_RATIO, DEFAULT_SIDEBAR_WIDTH } from "./layout";
import type { OpenFile } from "./openFiles";

export type Pane = "main" | "right";

export type NoticeKind = "info" | "error";

export interface Notice {
  readonly kind: NoticeKind;
  readonly message: string;
  /** Tells one showing from the next, so an old timer never hides a newer notice. */
  readonly id: number;
}

export interface MenuItem {
  readonly label: string;
  readonly action: () => void;
}

export interface ContextMenuState {
  /** Viewport pixels. */
  readonly x: number;
  readonly y: number;
  readonly items: readonly MenuItem[];
}

/** The preferences the window works with; the locale is kept beside them (settings.json holds both). */
export interface Settings {
  readonly theme: ThemeChoice;
  readonly hideEmptyDirs: boolean;
  readonly saveSession: boolean;
  readonly alwaysOnTop: boolean;
  readonly window?: {
    readonly x: number;
    readonly y: number;
    readonly width: number;
    readonly height: number;
  };
  readonly fontScale: number;
  readonly fullWidthBody: boolean;
  /** Mark what a reload changed in the document. */
  readonly markChanges: boolean;
}

export const defaultSettings = (): Settings => ({
  theme: "auto",
  hideEmptyDirs: true,
  saveSession: true,
  alwaysOnTop: false,
  fontScale: 1,
  fullWidthBody: false,
  markChanges: true,
});

export interface CollapsedSections {
  readonly openFiles: boolean;
  readonly tree: boolean;
}

export type DropTarget = Pane | "window" | null;

export type PerPane<T> = Readonly<Record<Pane, T>>;

/** What changed in a file: the text shown before and the text that replaced it. */
export interface ChangeRecord {
  readonly base: string;
  readonly text: string;
}

/** Everything the window renders from. Changed only through the store. */
export interface AppState {
  readonly roots: readonly NodeEntry[];
  readonly openFiles: readonly OpenFile[];
  readonly mainDoc: FileContent | null;
  readonly rightDoc: FileContent | null;
  readonly focusedPane: Pane;
  readonly notice: Notice | null;
  /** The time text of the last reload on change, per pane. */
  readonly reloadTimes: PerPane<string | null>;
  /** The file each pane is waiting for the host to read, if any. */
  readonly reading: PerPane<string | null>;
  /** Per path, the change its panes mark while they show `text`; gone once cleared or the file leaves the list. */
  readonly changes: Readonly<Record<string, ChangeRecord>>;
  /** Listed files that changed on disk while no pane showed them. */
  readonly unseenChanges: readonly string[];
  readonly locale: Locale;
  readonly version: string;
  readonly settings: Settings;
  readonly settingsOpen: boolean;
  readonly themeTick: number;
  /** SVG markup of the diagram shown enlarged. */
  readonly lightboxFigure: string | null;
  readonly sidebarVisible: boolean;
  readonly collapsedSections: CollapsedSections;
  readonly paneRatio: number;
  readonly sidebarWidth: number;
  readonly contextMenu: ContextMenuState | null;
  readonly outlineOpen: PerPane<boolean>;
  readonly outlineAvailable: PerPane<boolean>;
  /** Bumped whenever a history changes, so back/forward buttons re-render. */
  readonly historyTick: number;
  readonly dropTarget: DropTarget;
  readonly startupDone: boolean;
}

export const initialAppState = (): AppState => ({
  roots: [],
  openFiles: [],
  mainDoc: null,
  rightDoc: null,
  focusedPane: "main",
  notice: null,
  reloadTimes: { main: null, right: null },
  reading: { main: null, right: null },
  changes: {},
  unseenChanges: [],
  locale: "en",
  version: "",
  settings: defaultSettings(),
  settingsOpen: false,
  themeTick: 0,
  lightboxFigure: null,
  sidebarVisible: true,
  collapsedSections: { openFiles: false, tree: false },
  paneRatio: DEFAULT_PANE_RATIO,
  sidebarWidth: DEFAULT_SIDEBAR_WIDTH,
  contextMenu: null,
  outlineOpen: { main: false, right: false },
  outlineAvailable: { main: false, right: false },
  historyTick: 0,
  dropTarget: null,
  startupDone: false,
});

export const paneDoc = (state: AppState, pane: Pane): FileContent | null =>
  pane === "main" ? state.mainDoc : state.rightDoc;
