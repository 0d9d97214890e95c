import { useEffect, useRef, useState } from "react";
import { host, type NodeEntry } from "../bridge/commands";
import { createStore, useStore } from "../common/store";
import { useLatest } from "../common/useLatest";
import {
  collapseAll,
  expandAll,
  expandFolder,
  forgetFolders,
  initialTreeState,
  refreshTree,
  runFilter,
  toggleFolder,
  type TreeHost,
  type TreeState,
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
