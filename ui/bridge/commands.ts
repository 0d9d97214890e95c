import { invoke } from "./bridge";
import type { ThemeChoice } from "./protocol";

// The host's commands and the shell's operations as functions, one per name.
// Rejections pass through unchanged: a sentence, or an ErrorInfo from reads.

export type {
  DirListing,
  FileContent,
  FindResult,
  MatchEntry,
  NodeEntry,
  PathClass,
  ThemeChoice,
  WindowState,
} from "./protocol";

export const host = {
  addRoot: (path: string) => invoke("add_root", { path }),
  removeRoot: (path: string) => invoke("remove_root", { path }),
  listDir: (path: string, hideEmpty: boolean) => invoke("list_dir", { path, hideEmpty }),
  classifyPaths: (paths: readonly string[]) => invoke("classify_paths", { paths }),
  findFiles: (query: string) => invoke("find_files", { query }),
  readMarkdownFile: (path: string) => invoke("read_markdown_file", { path }),
  statFile: (path: string) => invoke("stat_file", { path }),
  loadSession: () => invoke("load_session"),
  loadSettings: () => invoke("load_settings"),
  saveSession: (data: string) => invoke("save_session", { data }),
  saveSettings: (data: string) => invoke("save_settings", { data }),
  watchFiles: (paths: readonly string[]) => invoke("watch_files", { paths }),
  watchDirs: (paths: readonly string[], hideEmpty: boolean) => invoke("watch_dirs", { paths, hideEmpty }),
  openInEditor: (path: string) => invoke("open_in_editor", { path }),
  showInFileManager: (path: string) => invoke("show_in_file_manager", { path }),
  copyPath: (path: string) => invoke("copy_path", { path }),
  copyText: (text: string) => invoke("copy_text", { text }),
  printWebview: () => invoke("print_webview"),
  hideMainWindow: () => invoke("hide_main_window"),
  setMenuLocale: (locale: string) => invoke("set_menu_locale", { locale }),
  takePendingOpenPaths: () => invoke("take_pending_open_paths"),
};

export const shellOps = {
  appVersion: () => invoke("shell:app.version"),
  setTheme: (theme: ThemeChoice) => invoke("shell:theme.set", { theme }),
  openUrl: (url: string) => invoke("shell:opener.open_url", { url }),
  pickFolder: () => invoke("shell:dialog.pick_folder"),
  windowGeometry: () => invoke("shell:window.geometry"),
  quit: () => invoke("shell:app.quit"),
};
