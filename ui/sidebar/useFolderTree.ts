import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { host, type NodeEntry } from "../bridge/commands";
import { subscribeHostEvent } from "../bridge/events";
import { holdFirstVisibleRow } from "./scrollAnchor";
import { createStore, useStore } from "../common/store";
import { useLatest } from "../common/useLatest";
import {
  collapseAll,
  createFilterRerun,
  createRelister,
  expandAll,
  expandFolder,
  forgetFolders,
  initialTreeState,
  refreshTree,
  runFilter,
  shownOpenFolders,
  toggleFolder,
  type TreeHost,
  type TreeState,
  type TreeStore,
} from "./treeOps";

export const FILTER_DELAY_MS = 200;
export const FOCUS_REFRESH_INTERVAL_MS = 3000;

export interface FolderTreeOptions {
  readonly roots: readonly NodeEntry[];
  readonly hideEmptyDirs: boolean;
  readonly onError: (text: string) => void;
  readonly onNotice: (text: string) => void;
}

export interface FolderTree {
  readonly state: TreeState;
  readonly toggle: (path: string) => void;
  readonly expandAll: () => void;
  readonly collapseAll: () => void;
  readonly refresh: () => void;
  readonly setFilterText: (text: string) => void;
}

/** Host calls with the options current at the time of each call. */
function treeHostFor(latest: { readonly current: FolderTreeOptions }): TreeHost {
  return {
    listDir: (path) => host.listDir(path, latest.current.hideEmptyDirs),
    findFiles: (query) => host.findFiles(query),
    onError: (text) => latest.current.onError(text),
    onNotice: (text) => latest.current.onNotice(text),
  };
}

/**
 * The folder tree's own state: lives while the sidebar is shown and starts
 * afresh when it is shown again.
 */
export function useFolderTree(options: FolderTreeOptions): FolderTree {
  const [tree] = useState(() => createStore(initialTreeState()));
  const state = useStore(tree);
  const latest = useLatest(options);

  const [treeHost] = useState(() => treeHostFor(latest));
  const hasRoots = () => latest.current.roots.length > 0;
  const refresh = () => void refreshTree(tree, treeHost, hasRoots());

  useNewRoots(options.roots, (added, removed) => {
    forgetFolders(tree, removed);
    void (async () => {
      for (const path of added) await expandFolder(tree, treeHost, path);
    })();
  });
  useDebouncedFilter(state.filterText, options.roots, (query) => {
    if (query === null) {
      if (tree.state.filterResult !== null) tree.update({ filterResult: null, filterTruncated: false });
    } else void runFilter(tree, treeHost, query);
  });
  useFocusRefresh(refresh);
  useChangeOf(options.hideEmptyDirs, refresh);
  useFollowDisk(tree, treeHost, state, options);

  return {
    state,
    toggle: (path) => void toggleFolder(tree, treeHost, path),
    expandAll: () =>
      void expandAll(
        tree,
        treeHost,
        latest.current.roots.map((r) => r.path),
      ),
    collapseAll: () => collapseAll(tree),
    refresh,
    setFilterText: (filterText) => tree.update({ filterText }),
  };
}

/**
 * Keeps the host watching the folders the tree shows open, and lists a folder
 * again when the host reports that its entries changed. The host sends one
 * report per folder per burst of changes, so the tree adds no delay of its own.
 */
function useFollowDisk(tree: TreeStore, treeHost: TreeHost, state: TreeState, options: FolderTreeOptions) {
  // Set just before a change from the disk is applied, used once the tree shows it.
  const anchor = useRef<(() => void) | null>(null);
  useEffect(() => {
    const relist = createRelister(tree, treeHost, (update) => {
      anchor.current = holdFirstVisibleRow(document.querySelector<HTMLElement>(".sidebar-tree .tree-roots"));
      update();
    });
    const rerunFilter = createFilterRerun(tree, treeHost);
    return subscribeHostEvent("lumvar://dir-changed", (path) => {
      relist(path);
      rerunFilter();
    });
  }, [tree, treeHost]);
  useLayoutEffect(() => {
    anchor.current?.();
    anchor.current = null;
  });

  const key = JSON.stringify(
    shownOpenFolders(
      options.roots.map((r) => r.path),
      state,
    ),
  );
  const hideEmpty = options.hideEmptyDirs;
  useEffect(() => {
    host.watchDirs(JSON.parse(key) as string[], hideEmpty).catch((error: unknown) => {
      // The tree still follows the disk on focus and through its refresh button.
      console.warn("[lumvar] watch_dirs failed:", error);
    });
  }, [key, hideEmpty]);
  useEffect(
    () => () => {
      void host.watchDirs([], false).catch(() => undefined);
    },
    [],
  );
}

/** Reports roots that appeared or went since the last check; at first every root is new. */
function useNewRoots(roots: readonly NodeEntry[], onChange: (added: string[], removed: string[]) => void) {
  const previous = useRef<readonly string[]>([]);
  const handler = useLatest(onChange);
  useEffect(() => {
    const paths = roots.map((r) => r.path);
    const added = paths.filter((p) => !previous.current.includes(p));
    const removed = previous.current.filter((p) => !paths.includes(p));
    previous.current = paths;
    if (added.length > 0 || removed.length > 0) handler.current(added, removed);
  }, [roots, handler]);
}

/**
 * Calls back with the trimmed filter text once typing pauses, or with null at
 * once when the text is empty. A change of text or roots cancels a pending search.
 */
function useDebouncedFilter(
  text: string,
  roots: readonly NodeEntry[],
  search: (query: string | null) => void,
) {
  const handler = useLatest(search);
  useEffect(() => {
    const query = text.trim();
    if (query === "") {
      handler.current(null);
      return;
    }
    const timer = setTimeout(() => handler.current(query), FILTER_DELAY_MS);
    return () => clearTimeout(timer);
  }, [text, roots, handler]);
}

/** Refreshes when the window gains focus, at most once per interval; the first focus always does. */
function useFocusRefresh(refresh: () => void) {
  const last = useRef<number | null>(null);
  const handler = useLatest(refresh);
  useEffect(() => {
    const onFocus = () => {
      const now = Date.now();
      if (last.current !== null && now - last.current < FOCUS_REFRESH_INTERVAL_MS) return;
      last.current = now;
      handler.current();
    };
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [handler]);
}

/** Runs `onChange` whenever the value differs from the one first seen. */
function useChangeOf<T>(value: T, onChange: () => void) {
  const seen = useRef(value);
  const handler = useLatest(onChange);
  useEffect(() => {
    if (Object.is(seen.current, value)) return;
    seen.current = value;
    handler.current();
  }, [value, handler]);
}
