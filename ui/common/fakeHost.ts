import { setBridge } from "../bridge/bridge";
import type { DirListing, FindResult, NodeEntry } from "../bridge/commands";

// An in-memory host for unit tests: a file table instead of a disk, with the
// command shapes and rejections of the real one. Tests change `files` to
// delete or create documents and `fail` to make one command reject.

export interface FakeHost {
  /** Markdown files by absolute path; folders are implied by the paths. */
  readonly files: Map<string, string>;
  readonly roots: string[];
  /** Every call, in order. */
  readonly calls: { command: string; args: Record<string, unknown> }[];
  /** Command name → rejection value for its next calls. */
  readonly fail: Map<string, unknown>;
  /** Answer for the folder dialog; null is a cancel. */
  pickedFolder: string | null;
  emit(event: string, payload: unknown): void;
  callsOf(command: string): Record<string, unknown>[];
}

const sortKey = (entry: NodeEntry) => entry.name.toLowerCase();
const byName = (a: NodeEntry, b: NodeEntry) =>
  sortKey(a) < sortKey(b) ? -1 : sortKey(a) > sortKey(b) ? 1 : 0;
const nameOf = (path: string) => path.slice(path.lastIndexOf("/") + 1);

function listing(files: Map<string, string>, folder: string): DirListing {
  const dirs = new Set<string>();
  const found: NodeEntry[] = [];
  for (const path of files.keys()) {
    if (!path.startsWith(`${folder}/`)) continue;
    const [first, ...rest] = path.slice(folder.length + 1).split("/");
    if (first === undefined || first.startsWith(".")) continue;
    if (rest.length > 0) dirs.add(first);
    else if (/\.(md|markdown)$/i.test(first)) found.push({ path, name: first });
  }
  const dirEntries = [...dirs].map((name) => ({ path: `${folder}/${name}`, name }));
  return { dirs: dirEntries.sort(byName), files: found.sort(byName), truncated: false };
}

function exists(files: Map<string, string>, path: string): boolean {
  return files.has(path) || [...files.keys()].some((f) => f.startsWith(`${path}/`));
}

export function installFakeHost(initial: Record<string, string> = {}): FakeHost {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const host: FakeHost = {
    files: new Map(Object.entries(initial)),
    roots: [],
    calls: [],
    fail: new Map(),
    pickedFolder: null,
    emit: (event, payload) => listeners.get(event)?.forEach((handler) => handler(payload)),
    callsOf: (command) => host.calls.filter((c) => c.command === command).map((c) => c.args),
  };
  const str = (args: Record<string, unknown>, key: string) => String(args[key]);
  const commands: Record<string, (args: Record<string, unknown>) => unknown> = {
    add_root: (args) => {
      const path = str(args, "path");
      if (!exists(host.files, path)) throw `Failed to add folder: No such file or directory (os error 2)`;
      if (!host.roots.includes(path)) host.roots.push(path);
      return { path, name: nameOf(path) };
    },
    remove_root: (args) => {
      const at = host.roots.indexOf(str(args, "path"));
      if (at >= 0) host.roots.splice(at, 1);
      return null;
    },
    list_dir: (args) => {
      if (!exists(host.files, str(args, "path")))
        throw "Failed to read directory: No such file or directory (os error 2)";
      return listing(host.files, str(args, "path"));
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
    read_markdown_file: (args) => {
      const path = str(args, "path");
      const content = host.files.get(path);
      if (content === undefined) {
        const detail = "No such file or directory (os error 2)";
        throw { code: "readFailed", params: { detail }, message: `Failed to read file: ${detail}` };
      }
      return { path, content, size: content.length };
    },
    stat_file: (args) => host.files.has(str(args, "path")),
    "shell:dialog.pick_folder": () => host.pickedFolder,
    "shell:app.version": () => "1.0.0",
  };
  setBridge({
    invoke: async (command, args = {}) => {
      host.calls.push({ command, args });
      if (host.fail.has(command)) throw host.fail.get(command);
      const body = commands[command];
      return body ? body(args) : null;
    },
    listen: async (event, handler) => {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set.add(handler));
      return () => set.delete(handler);
    },
  });
  return host;
}
