import { setBridge } from "../../bridge/bridge";

// A host in memory for the session, drop and reload tests: files in a table
// (folders implied by the paths), the two stored texts, the hand-over queue,
// and the same answers and rejections as the real commands. `hold` keeps the
// next answer of a command back until released, to test what happens meanwhile.

export interface HostDouble {
  /** Markdown files by absolute path. */
  readonly files: Map<string, string>;
  /** Files that exist but are not Markdown. */
  readonly others: Set<string>;
  readonly stored: { settings: string | null; session: string | null };
  readonly pending: string[];
  readonly calls: { command: string; args: Record<string, unknown> }[];
  /** Command name → the value its calls reject with. */
  readonly fail: Map<string, unknown>;
  geometry: Record<string, unknown>;
  /** Delays the delivery of the next call's answer (computed at the call) until released. */
  hold(command: string): () => void;
  emit(event: string, payload: unknown): void;
  callsOf(command: string): Record<string, unknown>[];
}

const nameOf = (path: string) => path.slice(path.lastIndexOf("/") + 1);
const missingText = "No such file or directory (os error 2)";

export function installHostDouble(files: Record<string, string> = {}): HostDouble {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const holds = new Map<string, Promise<void>>();
  const double: HostDouble = {
    files: new Map(Object.entries(files)),
    others: new Set(),
    stored: { settings: null, session: null },
    pending: [],
    calls: [],
    fail: new Map(),
    geometry: { x: 10, y: 20, width: 800, height: 600, maximized: false, fullscreen: false, scaleFactor: 1 },
    hold(command) {
      let release = () => undefined as void;
      holds.set(command, new Promise<void>((resolve) => (release = resolve)));
      return () => release();
    },
    emit: (event, payload) => listeners.get(event)?.forEach((handler) => handler(payload)),
    callsOf: (command) => double.calls.filter((c) => c.command === command).map((c) => c.args),
  };
  const everyFile = () => [...double.files.keys(), ...double.others];
  const isDir = (path: string) => everyFile().some((f) => f.startsWith(`${path}/`));
  const str = (args: Record<string, unknown>, key: string) => String(args[key]);
  const commands: Record<string, (args: Record<string, unknown>) => unknown> = {
    classify_paths: (args) =>
      (args.paths as string[]).map((path) => ({
        path,
        kind: double.files.has(path)
          ? "markdown"
          : double.others.has(path)
            ? "other"
            : isDir(path)
              ? "dir"
              : "missing",
      })),
    add_root: (args) => {
      const path = str(args, "path");
      if (!isDir(path)) throw `Failed to add folder: ${missingText}`;
      return { path, name: nameOf(path) };
    },
    read_markdown_file: (args) => {
      const content = double.files.get(str(args, "path"));
      if (content === undefined)
        throw { code: "readFailed", params: { detail: missingText }, message: missingText };
      return { path: str(args, "path"), content, size: content.length };
    },
    stat_file: (args) => double.files.has(str(args, "path")) || double.others.has(str(args, "path")),
    load_settings: () => double.stored.settings,
    load_session: () => double.stored.session,
    save_settings: (args) => {
      double.stored.settings = str(args, "data");
      return null;
    },
    save_session: (args) => {
      double.stored.session = str(args, "data");
      return null;
    },
    take_pending_open_paths: () => double.pending.splice(0),
    "shell:window.geometry": () => double.geometry,
  };
  setBridge({
    invoke: async (command, args = {}) => {
      double.calls.push({ command, args });
      // Answered as of the call, like the host; a hold only delays the delivery.
      const held = holds.get(command);
      holds.delete(command);
      let answer: { ok: boolean; value: unknown };
      try {
        if (double.fail.has(command)) throw double.fail.get(command);
        answer = { ok: true, value: commands[command]?.(args) ?? null };
      } catch (error) {
        answer = { ok: false, value: error };
      }
      await held;
      if (!answer.ok) throw answer.value;
      return answer.value;
    },
    listen: async (event, handler) => {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set.add(handler));
      return () => set.delete(handler);
    },
  });
  return double;
}

/** Lets every settled promise's continuations run. */
export async function settle(rounds = 100): Promise<void> {
  for (let i = 0; i < rounds; i += 1) await Promise.resolve();
}
