import type { Point } from "../common/pointer";

/** Where a file or folder context menu was asked for. */
export type FileMenuSource = "tree" | "root" | "open";

/** What a file row in the tree or the filter result can ask for. */
export interface FileRowHandlers {
  readonly onPreviewFile: (path: string) => void;
  readonly onPinFile: (path: string) => void;
  readonly onOpenRight: (path: string) => void;
  readonly onFileMenu: (path: string, source: FileMenuSource, at: Point) => void;
}

/** The files shown in the two panes, for marking rows. */
export interface PanePaths {
  readonly currentPath: string | null;
  readonly rightPath: string | null;
}

/** Row indent for a depth in the tree. */
export const treeIndent = (depth: number): number => 8 + 14 * depth;
