// The page side of the host bridge: the name, arguments and answer of every
// host command and shell operation, and the payload of every host event. It
// mirrors the host's command table; a name that is not here cannot be sent.

/** The structured rejection of read_markdown_file; every other command rejects with a sentence. */
export interface ErrorInfo {
  readonly code: string;
  readonly params: Readonly<Record<string, string>>;
  readonly message: string;
}

/** A rejection exactly as the host produced it. */
export type HostError = string | ErrorInfo;

/** One folder or file as the host names it. */
export interface NodeEntry {
  /** Absolute and canonical. */
  readonly path: string;
  readonly name: string;
}

export interface DirListing {
  readonly dirs: readonly NodeEntry[];
  readonly files: readonly NodeEntry[];
  /** More entries than the host lists in one folder. */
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

/** One result of classify_paths. */
export interface PathClass {
  /** Canonical, or the input unchanged when it could not be resolved. */
  readonly path: string;
  readonly kind: "dir" | "markdown" | "other" | "missing";
}

export type ThemeChoice = "light" | "dark" | "auto";

/** The window's placement as the shell reports it, in physical pixels. */
export interface WindowState {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly maximized: boolean;
  readonly fullscreen: boolean;
  readonly scaleFactor: number;
}

type NoArgs = Readonly<Record<never, never>>;

interface Call<Args, Result> {
  readonly args: Args;
  readonly result: Result;
}

/**
 * The host's commands, then the shell's operations (named
 * `shell:<area>.<operation>`): what each takes and what it resolves with.
 */
export interface HostCommands {
  add_root: Call<{ path: string }, NodeEntry>;
  remove_root: Call<{ path: string }, null>;
  list_dir: Call<{ path: string; hideEmpty: boolean }, DirListing>;
  classify_paths: Call<{ paths: readonly string[] }, readonly PathClass[]>;
  find_files: Call<{ query: string }, FindResult>;
  /** Rejects with an ErrorInfo. */
  read_markdown_file: Call<{ path: string }, FileContent>;
  stat_file: Call<{ path: string }, boolean>;
  /** The stored text, or null when there is none. */
  load_session: Call<NoArgs, string | null>;
  load_settings: Call<NoArgs, string | null>;
  save_session: Call<{ data: string }, null>;
  save_settings: Call<{ data: string }, null>;
  /** The whole watch set, replacing the last one. */
  watch_files: Call<{ paths: readonly string[] }, null>;
  /**
   * The folders the tree shows open, replacing the last set, with the rule
   * its listings use; changes to their entries come as "lumvar://dir-changed".
   */
  watch_dirs: Call<{ paths: readonly string[]; hideEmpty: boolean }, null>;
  open_in_editor: Call<{ path: string }, null>;
  show_in_file_manager: Call<{ path: string }, null>;
  copy_path: Call<{ path: string }, null>;
  copy_text: Call<{ text: string }, null>;
  print_webview: Call<NoArgs, null>;
  hide_main_window: Call<NoArgs, null>;
  set_menu_locale: Call<{ locale: string }, null>;
  /** The paths handed over since the last take, in arrival order. */
  take_pending_open_paths: Call<NoArgs, readonly string[]>;
  "shell:app.version": Call<NoArgs, string>;
  /** "auto" lets the application follow the desktop's colour scheme. */
  "shell:theme.set": Call<{ theme: ThemeChoice }, null>;
  "shell:opener.open_url": Call<{ url: string }, null>;
  /** The chosen folder, or null when the user cancelled the dialog. */
  "shell:dialog.pick_folder": Call<NoArgs, string | null>;
  "shell:window.geometry": Call<NoArgs, WindowState>;
  /** Ends the application; the page's answer to a close request once the session is saved. */
  "shell:app.quit": Call<NoArgs, null>;
}

export type CommandName = keyof HostCommands;
export type CommandArgs<K extends CommandName> = HostCommands[K]["args"];
export type CommandResult<K extends CommandName> = HostCommands[K]["result"];

/** A file drag over the web view, as the shell reports it; pointer in physical pixels. */
export type ShellDragEvent =
  | { readonly type: "enter" | "over"; readonly x: number; readonly y: number }
  | { readonly type: "leave" }
  | { readonly type: "drop"; readonly paths: readonly string[]; readonly x: number; readonly y: number };

/** The payload of each host event, once decoded. */
export interface HostEvents {
  /** A watched file was written, removed or re-created: its path as the watch set lists it. */
  "lumvar://file-changed": string;
  /** The watcher failed: the host's sentence. */
  "lumvar://watch-error": string;
  /** Files or folders came, went or were renamed in an open folder of the tree: that folder, as the page named it. */
  "lumvar://dir-changed": string;
  /** One of the page's menu items was chosen: its identifier. */
  "lumvar://menu": string;
  /** The window's always-on-top state, changed from its menu item. */
  "lumvar://always-on-top": boolean;
  /** Paths handed over by the desktop are waiting in the host's queue. */
  "lumvar://open-files": null;
  /** The window moved, was resized, or changed state. */
  "shell:window-changed": null;
  /** A side button was released: 3 back, 4 forward, as the page numbers them. */
  "shell:mouse-button": { readonly button: number };
  "shell:drag": ShellDragEvent;
  /** The window is closing: the application quits once the page calls "shell:app.quit", or soon without it. */
  "shell:close-requested": null;
}

export type HostEventName = keyof HostEvents;

/** One decoded host event, told apart by its name. */
export type HostEvent = {
  readonly [K in HostEventName]: { readonly name: K; readonly payload: HostEvents[K] };
}[HostEventName];

export type Unlisten = () => void;

/** What the host injects as window.lumvar before any page script runs. */
export interface LumvarGlobal {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
}

declare global {
  interface Window {
    lumvar?: LumvarGlobal;
  }
}
