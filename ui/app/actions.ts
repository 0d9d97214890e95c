import { host } from "../bridge/commands";
import type { Point } from "../common/pointer";
import type { FileMenuSource } from "../sidebar/sidebarTypes";
import type { Pane } from "../state/appState";
import { canGoBack, canGoForward } from "../state/history";
import {
  clampPaneRatio,
  clampSidebarWidth,
  DEFAULT_PANE_RATIO,
  DEFAULT_SIDEBAR_WIDTH,
} from "../state/layout";
import { sidebarMenuItems } from "./menus";
import { openContextMenu } from "../state/contextMenu";
import { runAction, showNotice } from "../state/notices";
import { reorderKept, sortKept } from "../state/openFiles";
import {
  closeOpenFile,
  closeRight,
  navigateHistory,
  setOutlineAvailable,
  setOutlineOpen,
  showInMain,
  showInPane,
  showInRight,
} from "../workspace/paneOps";
import { pickFolder, removeRoot, reorderRoots, sortRoots } from "../workspace/rootOps";
import type { AppStore } from "../state/store";

/**
 * The operations the window's components call, bound once to the store.
 * Each reads the state when it runs, so the functions never go stale.
 */
export function createActions(store: AppStore) {
  const run = (action: () => Promise<unknown>) => runAction(store, action);
  return {
    previewFile: (path: string) => void showInMain(store, path, "preview"),
    pinFile: (path: string) => void showInMain(store, path, "pin"),
    selectOpen: (path: string) => void showInMain(store, path, "show"),
    openRight: (path: string) => void showInRight(store, path),
    closeOpen: (path: string) => void closeOpenFile(store, path),
    closeRight: () => closeRight(store),
    reload: (pane: Pane) => {
      const doc = pane === "main" ? store.state.mainDoc : store.state.rightDoc;
      if (doc) void showInPane(store, pane, doc.path);
    },
    back: (pane: Pane) => void navigateHistory(store, pane, -1),
    forward: (pane: Pane) => void navigateHistory(store, pane, 1),
    historyButtons: (pane: Pane) => {
      const history = store.memory.history[pane];
      return { canBack: canGoBack(history), canForward: canGoForward(history) };
    },
    addFolder: () => void pickFolder(store),
    removeRoot: (path: string) => void removeRoot(store, path),
    reorderOpen: (from: number, to: number) =>
      store.update((s) => ({ openFiles: reorderKept(s.openFiles, from, to) })),
    sortOpen: () => store.update((s) => ({ openFiles: sortKept(s.openFiles) })),
    reorderRoots: (from: number, to: number) => reorderRoots(store, from, to),
    sortRoots: () => sortRoots(store),
    copyPath: (path: string) => run(() => host.copyPath(path)),
    copyText: (text: string) => run(() => host.copyText(text)),
    reveal: (path: string) => void run(() => host.showInFileManager(path)),
    openInEditor: (path: string) => void run(() => host.openInEditor(path)),
    sidebarMenu: (path: string, source: FileMenuSource, at: Point) =>
      openContextMenu(store, at, sidebarMenuItems(store, path, source)),
    closeMenu: () => store.update({ contextMenu: null }),
    focusPane: (pane: Pane) => store.update((s) => (s.focusedPane === pane ? {} : { focusedPane: pane })),
    toggleSidebar: () => store.update((s) => ({ sidebarVisible: !s.sidebarVisible })),
    toggleSection: (section: "openFiles" | "tree") =>
      store.update((s) => ({
        collapsedSections: { ...s.collapsedSections, [section]: !s.collapsedSections[section] },
      })),
    toggleOutline: (pane: Pane) => setOutlineOpen(store, pane, !store.state.outlineOpen[pane]),
    setOutlineOpen: (pane: Pane, open: boolean) => setOutlineOpen(store, pane, open),
    setOutlineAvailable: (pane: Pane, available: boolean) => setOutlineAvailable(store, pane, available),
    openSettings: () => store.update({ settingsOpen: true }),
    setPaneRatio: (ratio: number) => store.update({ paneRatio: clampPaneRatio(ratio) }),
    resetPaneRatio: () => store.update({ paneRatio: DEFAULT_PANE_RATIO }),
    setSidebarWidth: (width: number) =>
      store.update({ sidebarWidth: clampSidebarWidth(width, window.innerWidth) }),
    resetSidebarWidth: () => store.update({ sidebarWidth: DEFAULT_SIDEBAR_WIDTH }),
    errorText: (text: string) => showNotice(store, "error", text),
    infoText: (text: string) => showNotice(store, "info", text),
  };
}

export type AppActions = ReturnType<typeof createActions>;
