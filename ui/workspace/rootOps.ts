import { host, shellOps, type NodeEntry } from "../bridge/commands";
import { moveItem } from "../common/lists";
import { isUnder } from "../common/paths";
import { showError } from "../state/notices";
import { withoutFolder } from "../state/openFiles";
import type { AppStore } from "../state/store";

/** Appends an added folder unless one with the same path is listed already. */
export function appendRoot(store: AppStore, entry: NodeEntry): void {
  store.update((s) => (s.roots.some((r) => r.path === entry.path) ? {} : { roots: [...s.roots, entry] }));
}

/** Asks the user for a folder and adds it; cancelling does nothing. */
export async function pickFolder(store: AppStore): Promise<void> {
  try {
    const path = await shellOps.pickFolder();
    if (path === null || path === undefined || path === "") return;
    appendRoot(store, await host.addRoot(path));
  } catch (error) {
    showError(store, error);
  }
}

/** Removes a folder from the list and closes what it held; nothing on disk is touched. */
export async function removeRoot(store: AppStore, root: string): Promise<void> {
  // The host forgetting the folder is not a reason to keep showing it.
  await host.removeRoot(root).catch((error: unknown) => showError(store, error));
  store.update((s) => {
    const rightGone = s.rightDoc !== null && isUnder(s.rightDoc.path, root);
    return {
      roots: s.roots.filter((r) => r.path !== root),
      openFiles: withoutFolder(s.openFiles, root),
      ...(s.mainDoc && isUnder(s.mainDoc.path, root)
        ? { mainDoc: null, reloadTimes: { ...s.reloadTimes, main: null } }
        : {}),
      ...(rightGone ? { rightDoc: null, focusedPane: "main" as const } : {}),
    };
  });
}

export function reorderRoots(store: AppStore, from: number, to: number): void {
  store.update((s) => {
    const roots = moveItem(s.roots, from, to);
    return roots === s.roots ? {} : { roots };
  });
}

/** Sorts once by name; folders added later are appended again. */
export function sortRoots(store: AppStore): void {
  store.update((s) => ({ roots: [...s.roots].sort((a, b) => a.name.localeCompare(b.name)) }));
}
