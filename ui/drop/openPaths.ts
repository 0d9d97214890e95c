import { host, type NodeEntry, type PathClass } from "../bridge/commands";
import type { AppState, Pane } from "../state/appState";
import { describeError, translate } from "../i18n/i18n";
import { isUnder, parentDir } from "../common/paths";
import type { Notify, PaneLoaders, StateAccess } from "../state/deps";
import { subscribeHostEvent } from "../bridge/events";

// Dropped paths and paths handed over by the desktop take one road: folders
// are added, Markdown files opened (their folder added first when no added
// folder holds them), missing paths named in a notice, anything else skipped.

export interface OpenPathsDeps extends PaneLoaders {
  /** `roots` is read at every step, so folders added meanwhile count at once. */
  readonly store: StateAccess<Pick<AppState, "roots">>;
  readonly notify: Notify;
}

/** Adds a folder to the list unless one with the same path is listed; concurrent walks never list it twice. */
function appendRoot(deps: OpenPathsDeps, entry: NodeEntry): void {
  deps.store.update((s) =>
    s.roots.some((r) => r.path === entry.path) ? {} : { roots: [...s.roots, entry] },
  );
}

/** Scrolls the folder's row into view once it is on the page (a few frames at most). */
function revealRootRow(path: string, frames = 30): void {
  if (typeof document === "undefined") return;
  const row = Array.from(document.querySelectorAll<HTMLElement>(".tree-root")).find(
    (el) => el.title === path,
  );
  if (row) row.scrollIntoView({ block: "nearest" });
  else if (frames > 0) requestAnimationFrame(() => revealRootRow(path, frames - 1));
}

interface Walk {
  readonly files: string[];
  /** Paths that name nothing (or nothing this user may reach), as given. */
  readonly missing: string[];
  skipped: number;
  /** Folders handed over, and whether each was listed already. */
  readonly folders: { readonly path: string; readonly known: boolean }[];
}

/** How many missing paths a notice names before it only counts the rest. */
const MISSING_NAMED = 3;

async function walk(classes: readonly PathClass[], deps: OpenPathsDeps): Promise<Walk> {
  const result: Walk = { files: [], missing: [], skipped: 0, folders: [] };
  for (const { path, kind } of classes) {
    if (kind === "dir") {
      const entry = await host.addRoot(path);
      const known = deps.store.state.roots.some((r) => r.path === entry.path);
      appendRoot(deps, entry);
      result.folders.push({ path: entry.path, known });
      // Added at the end of a long tree, the folder would come in out of sight.
      revealRootRow(entry.path);
    } else if (kind === "markdown") {
      if (!deps.store.state.roots.some((r) => isUnder(path, r.path))) {
        const entry = await host.addRoot(parentDir(path));
        appendRoot(deps, entry);
        deps.notify("info", translate("autoAddedRoot", { path: entry.path }));
      }
      result.files.push(path);
    } else if (kind === "missing") {
      result.missing.push(path);
    } else {
      result.skipped += 1;
    }
  }
  return result;
}

/** Opens the files in order, then shows the first again so it is the one in view. */
async function openAll(files: readonly string[], pane: Pane, deps: OpenPathsDeps): Promise<void> {
  const open = (path: string) => (pane === "right" ? deps.showInRight(path) : deps.showInMain(path, "pin"));
  for (const path of files) await open(path);
  const first = files[0];
  if (files.length < 2 || first === undefined) return;
  if (pane === "right") await deps.showInRight(first);
  else await deps.showInMain(first, "show");
}

/**
 * `quiet`: the folders are not named in a notice (the paths given at launch,
 * which the reader has just typed and sees arrive with the window).
 */
export async function openPaths(
  paths: readonly string[],
  pane: Pane,
  deps: OpenPathsDeps,
  quiet = false,
): Promise<void> {
  if (paths.length === 0) return;
  let found: Walk;
  try {
    const classes = await host.classifyPaths(paths);
    found = await walk(Array.isArray(classes) ? classes : [], deps);
  } catch (error) {
    deps.notify("error", describeError(error));
    return;
  }
  await openAll(found.files, pane, deps);
  reportLeftOut(quiet ? { ...found, folders: [] } : found, deps);
}

/**
 * One notice for what was not opened, since a later notice would hide an
 * earlier one: the missing paths by name (the reader needs to know which),
 * then the count of other skipped items.
 */
function reportLeftOut({ missing, skipped, folders }: Walk, deps: OpenPathsDeps): void {
  const parts: string[] = [];
  if (missing.length > 0) {
    const named = missing.slice(0, MISSING_NAMED).join(", ");
    const more = missing.length - MISSING_NAMED;
    parts.push(translate("pathsNotFound", { paths: more > 0 ? `${named}, … (+${more})` : named }));
  }
  if (skipped > 0) parts.push(translate("dropSkipped", { count: skipped }));
  if (parts.length > 0) {
    deps.notify(missing.length > 0 ? "error" : "info", parts.join(" · "));
    return;
  }
  // Otherwise the folders are named, so a folder handed over from a terminal is seen to arrive.
  const last = folders.at(-1);
  if (last)
    deps.notify("info", translate(last.known ? "folderAlreadyListed" : "folderAdded", { path: last.path }));
}

/** Opens whatever the desktop handed over since the last pull. */
export async function pullPendingOpenPaths(deps: OpenPathsDeps, quiet = false): Promise<void> {
  let paths: unknown;
  try {
    paths = await host.takePendingOpenPaths();
  } catch (error) {
    deps.notify("error", describeError(error));
    return;
  }
  const list = Array.isArray(paths) ? paths.filter((p): p is string => typeof p === "string") : [];
  await openPaths(list, "main", deps, quiet);
}

/** Pulls handed-over files each time the host says some are waiting. */
export function listenOpenFiles(deps: OpenPathsDeps): () => void {
  return subscribeHostEvent("lumvar://open-files", () => void pullPendingOpenPaths(deps));
}
