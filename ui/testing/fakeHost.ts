import { setBridge } from "../bridge/bridge";
import type { DirListing, FindResult, NodeEntry } from "../bridge/commands";
import type { HostError } from "../bridge/protocol";

// The one host of the unit tests: files in a table instead of a disk (folders
// implied by the paths), the two stored texts, the hand-over queue, and the
// command shapes and rejections of the real host. Tests change `files` to
// delete or create documents, `fail` to make a command reject, and `hold` to
// keep an answer back while they look at what happens meanwhile.

export interface FakeHost {
  /** Markdown files by absolute path. */
  readonly files: Map<string, string>;
  /** Files that exist but are not Markdown. */
  readonly others: Set<string>;
  /** The added folders, in the order they were added. */
  readonly roots: string[];
  readonly stored: { settings: string | null; session: string | null };
  /** Paths handed over by the desktop and not yet taken. */
  readonly pending: string[];
  /** Every call, in order. */
  readonly calls: { command: string; args: Record<string, unknown> }[];
  /** Command name → the value its calls reject with. */
  readonly fail: Map<string, unknown>;
  /** Answer for the folder dialog; null is a cancel. */
  pickedFolder: string | null;
  geometry: Record<string, unknown>;
  /** Delays the delivery of the next call's answer (computed at the call) until released. */
  hold(command: string): () => void;
  emit(event: string, payload: unknown): void;
  callsOf(command: string): Record<string, unknown>[];
}

const missingText = "No such file or directory (os error 2)";
const nameOf = (path: string) => path.slice(path.lastIndexOf("/") + 1);
const sortKey = (entry: NodeEntry) => entry.name.toLowerCase();
const byName = (a: NodeEntry, b: NodeEntry) =>
  sortKey(a) < sortKey(b) ? -1 : sortKey(a) > sortKey(b) ? 1 : 0;

function listing(files: Iterable<string>, folder: string): DirListing {
  const dirs = new Set<string>();
  const found: NodeEntry[] = [];
  for (const path of files) {
    if (!path.startsWith(`${folder}/`)) continue;
    const [first, ...rest] = path.slice(folder.length + 1).split("/");
    if (first === undefined || first.startsWith(".")) continue;
    if (rest.length > 0) dirs.add(first);
    else if (/\.(md|markdown)$/i.test(first)) found.push({ path, name: first });
  }
  const dirEntries = [...dirs].map((name) => ({ path: `${folder}/${name}`, name }));
  return { dirs: dirEntries.sort(byName), files: found.sort(byName), truncated: false };
}

type CommandBody = (args: Record<string, unknown>) => unknown;

/** Carries a rejection out of a command body: the host rejects with plain values, never an Error. */
class HostRejection extends Error {
  constructor(readonly value: HostError) {
    super("host rejection");
  }
}

function reject(value: HostError): never {
  throw new HostRejection(value);
}

function commandBodies(host: FakeHost): Record<string, CommandBody> {
  const everyFile = () => [...host.files.keys(), ...host.others];
  const isDir = (path: string) => everyFile().some((f) => f.startsWith(`${path}/`));
  const str = (args: Record<string, unknown>, key: string) => String(args[key]);
  return {
    add_root: (args) => {
      const path = str(args, "path");
      if (!isDir(path)) return reject(`Failed to add folder: ${missingText}`);
      if (!host.roots.includes(path)) host.roots.push(path);
      return { path, name: nameOf(path) };
    },
    remove_root: (args) => {
      const at = host.roots.indexOf(str(args, "path"));
      if (at >= 0) host.roots.splice(at, 1);
      return null;
    },
    list_dir: (args) => {
      if (!isDir(str(args, "path"))) return reject(`Failed to read directory: ${missingText}`);
      return listing(host.files.keys(), str(args, "path"));
    },
    find_files: (args): FindResult => {
      const query = str(args, "query").toLowerCase();
      const matches = host.roots.flatMap((root) =>
        [...host.files.keys()]
          .filter(
            (p) =>
              p.startsWith(`${root}/`) &&
              p
                .slice(root.length + 1)
                .toLowerCase()
                .includes(query),
          )
          .sort()
          .map((path) => ({ path, rel: path.slice(root.length + 1), root })),
      );
      return { matches, truncated: false, skippedDirs: 0 };
    },
    classify_paths: (args) =>
      (args.paths as string[]).map((path) => ({
        path,
        kind: host.files.has(path)
          ? "markdown"
          : host.others.has(path)
            ? "other"
            : isDir(path)
              ? "dir"
              : "missing",
      })),
    read_markdown_file: (args) => {
      const path = str(args, "path");
      const content = host.files.get(path);
      if (content === undefined)
        return reject({
          code: "readFailed",
          params: { detail: missingText },
          message: `Failed to read file: ${missingText}`,
        });
      return { path, content, size: content.length };
    },
    stat_file: (args) => host.files.has(str(args, "path")) || host.others.has(str(args, "path")),
    load_settings: () => host.stored.settings,
    load_session: () => host.stored.session,
    save_settings: (args) => {
      host.stored.settings = str(args, "data");
      return null;
    },
    save_session: (args) => {
      host.stored.session = str(args, "data");
      return null;
    },
    take_pending_open_paths: () => host.pending.splice(0),
    "shell:app.version": () => "1.0.0",
    "shell:dialog.pick_folder": () => host.pickedFolder,
    "shell:window.geometry": () => host.geometry,
  };
}

/** Puts a fresh fake host behind the bridge; the test set-up takes it away after each test. */
export function installFakeHost(files: Record<string, string> = {}): FakeHost {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const holds = new Map<string, Promise<void>>();
  const host: FakeHost = {
    files: new Map(Object.entries(files)),
    others: new Set(),
    roots: [],
    stored: { settings: null, session: null },
    pending: [],
    calls: [],
    fail: new Map(),
    pickedFolder: null,
    geometry: { x: 10, y: 20, width: 800, height: 600, maximized: false, fullscreen: false, scaleFactor: 1 },
    hold(command) {
      let release = () => undefined as void;
      holds.set(command, new Promise<void>((resolve) => (release = resolve)));
      return () => release();
    },
    emit: (event, payload) => listeners.get(event)?.forEach((handler) => handler(payload)),
    callsOf: (command) => host.calls.filter((c) => c.command === command).map((c) => c.args),
  };
  const bodies = commandBodies(host);
  setBridge({
    invoke: async (command, args = {}) => {
      host.calls.push({ command, args });
      // Answered as of the call, like the host; a hold only delays the delivery.
      const held = holds.get(command);
      holds.delete(command);
      let answer: { ok: boolean; value: unknown };
      try {
        if (host.fail.has(command)) throw host.fail.get(command);
        answer = { ok: true, value: bodies[command]?.(args) ?? null };
      } catch (error) {
        answer = { ok: false, value: error instanceof HostRejection ? error.value : error };
      }
      await held;
      if (!answer.ok) throw answer.value;
      return answer.value;
    },
    listen: (event, handler) => {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set.add(handler));
      return Promise.resolve(() => void set.delete(handler));
    },
  });
  return host;
}
