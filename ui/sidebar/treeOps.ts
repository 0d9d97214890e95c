import type { DirListing, FindResult, MatchEntry } from "../bridge/commands";
import type { Store } from "../common/store";
import { describeError, translate } from "../i18n/i18n";
import { isUnder } from "../common/paths";

/** What the folder tree holds while the sidebar is shown. */
export interface TreeState {
  /** Folders shown open, in the order they were opened. */
  readonly expanded: ReadonlySet<string>;
  /** Last listing per folder; kept when the folder is collapsed. */
  readonly cache: ReadonlyMap<string, DirListing>;
  /** An expand-all or a refresh is running. */
  readonly busy: boolean;
  readonly filterText: string;
  readonly filterResult: readonly MatchEntry[] | null;
  readonly filterTruncated: boolean;
}

export type TreeStore = Store<TreeState>;

/** The host calls and user feedback the tree needs. */
export interface TreeHost {
  readonly listDir: (path: string) => Promise<DirListing>;
  readonly findFiles: (query: string) => Promise<FindResult>;
  readonly onError: (text: string) => void;
  readonly onNotice: (text: string) => void;
}

/** Listings one expand-all or refresh may ask for. */
export const LISTING_LIMIT = 150;

export const initialTreeState = (): TreeState => ({
  expanded: new Set(),
  cache: new Map(),
  busy: false,
  filterText: "",
  filterResult: null,
  filterTruncated: false,
});

/** Lists a folder and shows it open. */
export async function expandFolder(tree: TreeStore, host: TreeHost, path: string): Promise<void> {
  try {
    const listing = await host.listDir(path);
    tree.update((s) => ({
      cache: new Map(s.cache).set(path, listing),
      expanded: new Set(s.expanded).add(path),
    }));
  } catch (error) {
    host.onError(describeError(error));
  }
}

export async function toggleFolder(tree: TreeStore, host: TreeHost, path: string): Promise<void> {
  if (!tree.state.expanded.has(path)) return expandFolder(tree, host, path);
  const expanded = new Set(tree.state.expanded);
  expanded.delete(path);
  tree.update({ expanded });
}

export function collapseAll(tree: TreeStore): void {
  tree.update({ expanded: new Set() });
}

/** Drops the open state of folders that belonged to removed roots. */
export function forgetFolders(tree: TreeStore, removedRoots: readonly string[]): void {
  if (removedRoots.length === 0) return;
  const keep = (path: string) => !removedRoots.some((root) => isUnder(path, root));
  tree.update((s) => ({ expanded: new Set([...s.expanded].filter(keep)) }));
}

export interface ExpandResult {
  readonly cache: Map<string, DirListing>;
  readonly expanded: Set<string>;
  readonly truncated: boolean;
}

/**
 * Lists folders breadth first from the roots, at most LISTING_LIMIT of them,
 * so a cut-off loses the deepest levels. A folder that cannot be listed is
 * skipped. Works on the copies it is given.
 */
export async function expandBreadthFirst(
  rootPaths: readonly string[],
  listDir: (path: string) => Promise<DirListing>,
  cache: Map<string, DirListing>,
  expanded: Set<string>,
): Promise<ExpandResult> {
  const queue = [...rootPaths];
  for (let head = 0; head < queue.length; head++) {
    if (head >= LISTING_LIMIT) return { cache, expanded, truncated: true };
    const path = queue[head]!;
    try {
      const listing = await listDir(path);
      cache.set(path, listing);
      expanded.add(path);
      queue.push(...listing.dirs.map((d) => d.path));
    } catch {
      // An unreadable folder simply stays closed.
    }
  }
  return { cache, expanded, truncated: false };
}

/** Runs one busy operation; the flag keeps expand-all and refresh from overlapping. */
async function whileBusy(tree: TreeStore, work: () => Promise<void>): Promise<void> {
  if (tree.state.busy) return;
  tree.update({ busy: true });
  try {
    await work();
  } finally {
    tree.update({ busy: false });
  }
}

export function expandAll(tree: TreeStore, host: TreeHost, rootPaths: readonly string[]): Promise<void> {
  return whileBusy(tree, async () => {
    const { cache, expanded } = tree.state;
    const result = await expandBreadthFirst(rootPaths, host.listDir, new Map(cache), new Set(expanded));
    tree.update({ cache: result.cache, expanded: result.expanded });
    if (result.truncated) host.onNotice(translate("expandTruncated"));
  });
}

export async function runFilter(tree: TreeStore, host: TreeHost, query: string): Promise<boolean> {
  try {
    const result = await host.findFiles(query);
    tree.update({ filterResult: result.matches, filterTruncated: result.truncated });
    return true;
  } catch (error) {
    host.onError(describeError(error));
    return false;
  }
}

/** Searches again and lists the open folders again; folders that fail to list are closed. */
export function refreshTree(tree: TreeStore, host: TreeHost, hasRoots: boolean): Promise<void> {
  if (!hasRoots) return Promise.resolve();
  return whileBusy(tree, async () => {
    const cache = new Map(tree.state.cache);
    const expanded = new Set(tree.state.expanded);
    const query = tree.state.filterText.trim();
    if (query !== "" && !(await runFilter(tree, host, query))) return;
    for (const path of [...expanded].slice(0, LISTING_LIMIT)) {
      try {
        cache.set(path, await host.listDir(path));
      } catch {
        expanded.delete(path);
        cache.delete(path);
      }
    }
    tree.update({ cache, expanded });
  });
}
