import { host, type NodeEntry, type PathClass } from "../bridge/commands";
import type { AppState, Pane } from "../app/appState";
import { describeError, translate } from "../i18n/i18n";
import { isUnder, parentDir } from "../common/paths";
import type { Notify, PaneLoaders, StateAccess } from "../app/deps";
import { subscribeHostEvent } from "../bridge/events";

// Dropped paths and paths handed over by the desktop take one road: folders
// are added, Markdown files opened (their folder added first when no added
// folder holds them), anything else skipped.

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

interface Walk {
  readonly files: string[];
  skipped: number;
}

async function walk(classes: readonly PathClass[], deps: OpenPathsDeps): Promise<Walk> {
  const result: Walk = { files: [], skipped: 0 };
  for (const { path, kind } of classes) {
    if (kind === "dir") {
      appendRoot(deps, await host.addRoot(path));
    } else if (kind === "markdown") {
      if (!deps.store.state.roots.some((r) => isUnder(path, r.path))) {
        const entry = await host.addRoot(parentDir(path));
        appendRoot(deps, entry);
        deps.notify("info", translate("autoAddedRoot", { path: entry.path }));
      }
      result.files.push(path);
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

export async function openPaths(paths: readonly string[], pane: Pane, deps: OpenPathsDeps): Promise<void> {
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
  if (found.skipped > 0) deps.notify("info", translate("dropSkipped", { count: found.skipped }));
}

/** Opens whatever the desktop handed over since the last pull. */
export async function pullPendingOpenPaths(deps: OpenPathsDeps): Promise<void> {
  let paths: unknown;
  try {
    paths = await host.takePendingOpenPaths();
  } catch (error) {
    deps.notify("error", describeError(error));
    return;
  }
  const list = Array.isArray(paths) ? paths.filter((p): p is string => typeof p === "string") : [];
  await openPaths(list, "main", deps);
}

/** Pulls handed-over files each time the host says some are waiting. */
export function listenOpenFiles(deps: OpenPathsDeps): () => void {
  return subscribeHostEvent("lumvar://open-files", () => void pullPendingOpenPaths(deps));
}
