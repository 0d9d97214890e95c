import type { NodeEntry } from "../bridge/commands";
import type { AppState, CollapsedSections, PerPane } from "../state/appState";
import { clampPaneRatio, clampSidebarWidth } from "../state/layout";
import { keptEntries, previewEntry, type OpenFile } from "../state/openFiles";
import { parseScrollPosition, scrollPositionFromRatio, type ScrollPosition } from "../document";
import { FORMAT_VERSION, isRecord, parseVersioned, type StoredObject } from "../common/storedJson";

export type ScrollMap = ReadonlyMap<string, ScrollPosition>;

/** session.json, field by field in the order it is written. */
export interface SessionRecord {
  readonly version: 1;
  readonly roots: readonly string[];
  /** Kept entries only; the preview has its own field. */
  readonly openFiles: readonly string[];
  readonly previewFile: string | null;
  readonly currentFile: string | null;
  readonly rightFile: string | null;
  readonly scrollRatios: Readonly<Record<string, number>>;
  readonly rightScrollRatios: Readonly<Record<string, number>>;
  readonly scrollAnchors: Readonly<Record<string, ScrollPosition>>;
  readonly rightScrollAnchors: Readonly<Record<string, ScrollPosition>>;
  readonly rendererId: "gfm";
  readonly sidebarVisible: boolean;
  readonly collapsedSections: CollapsedSections;
  readonly paneRatio: number;
  readonly sidebarWidth: number;
}

/** What a snapshot is taken from: the window's state and the positions it remembers. */
export interface SessionState {
  readonly roots: readonly NodeEntry[];
  readonly openFiles: readonly OpenFile[];
  readonly mainPath: string | null;
  readonly rightPath: string | null;
  readonly scroll: PerPane<ScrollMap>;
  readonly sidebarVisible: boolean;
  readonly collapsedSections: CollapsedSections;
  readonly paneRatio: number;
  readonly sidebarWidth: number;
}

export function sessionStateOf(state: AppState, scroll: PerPane<ScrollMap>): SessionState {
  return {
    roots: state.roots,
    openFiles: state.openFiles,
    mainPath: state.mainDoc?.path ?? null,
    rightPath: state.rightDoc?.path ?? null,
    scroll,
    sidebarVisible: state.sidebarVisible,
    collapsedSections: state.collapsedSections,
    paneRatio: state.paneRatio,
    sidebarWidth: state.sidebarWidth,
  };
}

// Written field by field so the stored order never depends on how a position was built.
const storedPosition = (p: ScrollPosition): ScrollPosition => ({
  ratio: p.ratio,
  line: p.line,
  endLine: p.endLine,
  offset: p.offset,
  blockH: p.blockH,
  atTop: p.atTop,
  atTail: p.atTail,
});

/** Entries of the list that have a remembered position, mapped in list order. */
function remembered<T>(
  paths: readonly string[],
  map: ScrollMap,
  pick: (p: ScrollPosition) => T,
): Record<string, T> {
  return Object.fromEntries(
    paths.flatMap((path) => {
      const position = map.get(path);
      return position ? [[path, pick(position)]] : [];
    }),
  );
}

/** The session as it is written; positions of files no longer listed are left out. */
export function buildSessionSnapshot(s: SessionState): SessionRecord {
  const listed = s.openFiles.map((e) => e.path);
  return {
    version: FORMAT_VERSION,
    roots: s.roots.map((r) => r.path),
    openFiles: keptEntries(s.openFiles).map((e) => e.path),
    previewFile: previewEntry(s.openFiles)?.path ?? null,
    currentFile: s.mainPath,
    rightFile: s.rightPath,
    scrollRatios: Object.fromEntries(listed.map((path) => [path, s.scroll.main.get(path)?.ratio ?? 0])),
    rightScrollRatios: remembered(listed, s.scroll.right, (p) => p.ratio),
    scrollAnchors: remembered(listed, s.scroll.main, storedPosition),
    rightScrollAnchors: remembered(listed, s.scroll.right, storedPosition),
    rendererId: "gfm",
    sidebarVisible: s.sidebarVisible,
    collapsedSections: { openFiles: s.collapsedSections.openFiles, tree: s.collapsedSections.tree },
    paneRatio: s.paneRatio,
    sidebarWidth: s.sidebarWidth,
  };
}

/** The stored session, or null when there is none this version can use. */
export function parseSessionText(text: unknown): StoredObject | null {
  const stored = parseVersioned(text);
  return stored && Array.isArray(stored.roots) ? stored : null;
}

const strings = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];

const pathOrNull = (value: unknown): string | null => (typeof value === "string" ? value : null);

/** The folders and files a stored session names. */
export function sessionPaths(stored: StoredObject) {
  return {
    roots: strings(stored.roots),
    openFiles: strings(stored.openFiles),
    previewFile: pathOrNull(stored.previewFile),
    currentFile: pathOrNull(stored.currentFile),
    rightFile: pathOrNull(stored.rightFile),
  };
}

export type SessionLayout = Partial<
  Pick<AppState, "sidebarVisible" | "collapsedSections" | "paneRatio" | "sidebarWidth">
>;

/** The layout fields a stored session holds validly, brought within today's limits. */
export function sessionLayout(stored: StoredObject, windowInnerWidth: number): SessionLayout {
  const layout: { -readonly [K in keyof SessionLayout]: SessionLayout[K] } = {};
  const { sidebarVisible, collapsedSections, paneRatio, sidebarWidth } = stored;
  if (typeof sidebarVisible === "boolean") layout.sidebarVisible = sidebarVisible;
  if (isRecord(collapsedSections)) {
    layout.collapsedSections = { openFiles: !!collapsedSections.openFiles, tree: !!collapsedSections.tree };
  }
  if (typeof paneRatio === "number") layout.paneRatio = clampPaneRatio(paneRatio);
  if (typeof sidebarWidth === "number")
    layout.sidebarWidth = clampSidebarWidth(sidebarWidth, windowInnerWidth);
  return layout;
}

/** Bare ratios first; a valid whole record for the same path wins over its ratio. */
function scrollMapFrom(ratios: unknown, anchors: unknown): Map<string, ScrollPosition> {
  const map = new Map<string, ScrollPosition>();
  if (isRecord(ratios)) {
    for (const [path, ratio] of Object.entries(ratios)) {
      if (typeof ratio === "number") map.set(path, scrollPositionFromRatio(ratio));
    }
  }
  if (isRecord(anchors)) {
    for (const [path, value] of Object.entries(anchors)) {
      const position = parseScrollPosition(value);
      if (position) map.set(path, position);
    }
  }
  return map;
}

/**
 * The remembered positions of both panes. A session written before the right
 * pane had positions of its own starts the right pane where the main one was.
 */
export function sessionScrollMaps(stored: StoredObject): PerPane<Map<string, ScrollPosition>> {
  const main = scrollMapFrom(stored.scrollRatios, stored.scrollAnchors);
  const hasRight = "rightScrollAnchors" in stored || "rightScrollRatios" in stored;
  const right = hasRight
    ? scrollMapFrom(stored.rightScrollRatios, stored.rightScrollAnchors)
    : scrollMapFrom(stored.scrollRatios, stored.scrollAnchors);
  return { main, right };
}
