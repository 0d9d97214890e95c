import { moveItem } from "../common/lists";
import { basename, isUnder } from "../common/paths";

/** One entry of the open-file list. */
export interface OpenFile {
  /** Absolute path; unique within the list. */
  readonly path: string;
  /** The file was found to be gone. */
  readonly missing: boolean;
  /** The single preview slot rather than a kept file. */
  readonly preview: boolean;
}

/** How a file is put into the main pane. */
export type ShowMode = "preview" | "pin" | "show";

export type OpenFileList = readonly OpenFile[];

export const keptEntries = (list: OpenFileList): OpenFile[] => list.filter((e) => !e.preview);

export const previewEntry = (list: OpenFileList): OpenFile | undefined => list.find((e) => e.preview);

/** Kept entries in list order, then the preview wherever it is stored. */
export function displayOrder(list: OpenFileList): OpenFile[] {
  const preview = previewEntry(list);
  return preview ? [...keptEntries(list), preview] : keptEntries(list);
}

export const hasPath = (list: OpenFileList, path: string): boolean => list.some((e) => e.path === path);

function update(list: OpenFileList, path: string, change: Partial<OpenFile>): OpenFile[] {
  return list.map((e) => (e.path === path ? { ...e, ...change } : e));
}

export function afterShowInMain(list: OpenFileList, path: string, mode: ShowMode): OpenFile[] {
  // Any other preview gives up the slot to this load, whatever the mode.
  const rest = list.filter((e) => !e.preview || e.path === path);
  if (hasPath(rest, path))
    return update(rest, path, mode === "pin" ? { missing: false, preview: false } : { missing: false });
  if (mode === "show") return rest;
  return [...rest, { path, missing: false, preview: mode === "preview" }];
}

/** The right pane only shows kept files; the main pane's preview stays. */
export function afterShowInRight(list: OpenFileList, path: string): OpenFile[] {
  if (hasPath(list, path)) return update(list, path, { missing: false, preview: false });
  return [...list, { path, missing: false, preview: false }];
}

export function withMissing(list: OpenFileList, path: string, missing: boolean): OpenFile[] {
  return hasPath(list, path) ? update(list, path, { missing }) : [...list];
}

export function withoutPreview(list: OpenFileList): OpenFile[] {
  return list.filter((e) => !e.preview);
}

export function withoutFolder(list: OpenFileList, folder: string): OpenFile[] {
  return list.filter((e) => !isUnder(e.path, folder));
}

/** Moves a kept entry; the preview ends up after all kept entries. */
export function reorderKept(list: OpenFileList, from: number, to: number): OpenFileList {
  const kept = keptEntries(list);
  const moved = moveItem(kept, from, to);
  if (moved === kept) return list;
  const preview = previewEntry(list);
  return preview ? [...moved, preview] : moved;
}

/** Sorts kept entries by file name for the reader's locale; the preview goes last. */
export function sortKept(list: OpenFileList): OpenFile[] {
  const kept = keptEntries(list).sort((a, b) => basename(a.path).localeCompare(basename(b.path)));
  const preview = previewEntry(list);
  return preview ? [...kept, preview] : kept;
}

/**
 * The entry that takes the place of a removed one in the displayed list:
 * the one now at the same position, else the new last one.
 */
export function successorAfterRemoval(
  list: OpenFileList,
  path: string,
): { list: OpenFile[]; next?: OpenFile } {
  const shown = displayOrder(list);
  const at = shown.findIndex((e) => e.path === path);
  const rest = list.filter((e) => e.path !== path);
  if (at < 0) return { list: rest };
  const remaining = displayOrder(rest);
  return { list: rest, next: remaining[at] ?? remaining.at(-1) };
}
