import { invoke } from "./bridge";

// Typed calls of the host commands and shell operations the UI shell uses.
// Rejections pass through unchanged: a sentence, or an ErrorInfo from reads.

/** One folder or file as the host names it. */
export interface NodeEntry {
  readonly path: string;
  readonly name: string;
}

export interface DirListing {
  readonly dirs: readonly NodeEntry[];
  readonly files: readonly NodeEntry[];
  readonly truncated: boolean;
}

export interface MatchEntry {
  readonly path: string;
  /** Path relative to the added folder, joined by "/". */
  readonly rel: string;
  readonly root: string;
}

export interface FindResult {
  readonly matches: readonly MatchEntry[];
  readonly truncated: boolean;
  readonly skippedDirs: number;
}

export interface FileContent {
  readonly path: string;
  readonly content: string;
}

export type ThemeChoice = "light" | "dark" | "auto";

export const host = {
  addRoot: (path: string) => invoke<NodeEntry>("add_root", { path }),
  removeRoot: (path: string) => invoke<null>("remove_root", { path }),
  listDir: (path: string, hideEmpty: boolean) => invoke<DirListing>("list_dir", { path, hideEmpty }),
  findFiles: (query: string) => invoke<FindResult>("find_files", { query }),
  readMarkdownFile: (path: string) => invoke<FileContent>("read_markdown_file", { path }),
  statFile: (path: string) => invoke<boolean>("stat_file", { path }),
  watchFiles: (paths: readonly string[]) => invoke<null>("watch_files", { paths }),
  /** The folders the tree shows open; the host reports changes of their entries as "lumvar://dir-changed". */
  watchDirs: (paths: readonly string[], hideEmpty: boolean) =>
    invoke<null>("watch_dirs", { paths, hideEmpty }),
  openInEditor: (path: string) => invoke<null>("open_in_editor", { path }),
  revealInFinder: (path: string) => invoke<null>("reveal_in_finder", { path }),
  copyPath: (path: string) => invoke<null>("copy_path", { path }),
  copyText: (text: string) => invoke<null>("copy_text", { text }),
  hideMainWindow: () => invoke<null>("hide_main_window"),
};

export const shellOps = {
  /** "auto" lets the application follow the desktop's colour scheme. */
  setTheme: (theme: ThemeChoice) => invoke<null>("shell:theme.set", { theme }),
  /** The chosen folder, or null when the user cancelled the dialog. */
  pickFolder: () => invoke<string | null>("shell:dialog.pick_folder"),
};
