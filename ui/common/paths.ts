import type { NodeEntry } from "../bridge/commands";

// Path helpers for the absolute, slash-separated paths the host hands out.

const drivePrefix = /^[A-Za-z]:/;

/** Resolves "." and ".." and drops empty segments; never climbs above the top. */
export function normalizePath(path: string): string {
  const prefix = drivePrefix.exec(path)?.[0] ?? "";
  const segments: string[] = [];
  for (const segment of path.slice(prefix.length).split("/")) {
    if (segment === "" || segment === ".") continue;
    if (segment === "..") segments.pop();
    else segments.push(segment);
  }
  return `${prefix}/${segments.join("/")}`;
}

/** Everything before the last "/", or "/" when nothing is left. */
export function parentDir(path: string): string {
  const at = path.lastIndexOf("/");
  return at <= 0 ? "/" : path.slice(0, at);
}

export function basename(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

/** True for the folder itself and anything below it; plain string comparison. */
export function isUnder(path: string, folder: string): boolean {
  return path === folder || path.startsWith(`${folder}/`);
}

export interface RootMatch {
  readonly root: NodeEntry;
  /** The path below the root, without a leading "/". */
  readonly rel: string;
}

/** The innermost root holding the path; a root's own path is not inside it. */
export function findRootOf(path: string, roots: readonly NodeEntry[]): RootMatch | null {
  let best: { root: NodeEntry; prefix: string } | null = null;
  for (const root of roots) {
    const normal = normalizePath(root.path);
    // A root at the top of the file system already ends in "/".
    const prefix = normal.endsWith("/") ? normal : `${normal}/`;
    if (
      path.length > prefix.length &&
      path.startsWith(prefix) &&
      (!best || prefix.length > best.prefix.length)
    ) {
      best = { root, prefix };
    }
  }
  return best ? { root: best.root, rel: path.slice(best.prefix.length) } : null;
}

/**
 * Display labels by root path. Roots sharing a name are told apart by the
 * folder that holds them: "docs (a)" and "docs (b)".
 */
export function rootLabels(roots: readonly NodeEntry[]): Map<string, string> {
  const nameCounts = new Map<string, number>();
  for (const root of roots) nameCounts.set(root.name, (nameCounts.get(root.name) ?? 0) + 1);
  const labels = new Map<string, string>();
  for (const root of roots) {
    if (nameCounts.get(root.name) === 1) {
      labels.set(root.path, root.name);
      continue;
    }
    const holder = basename(parentDir(normalizePath(root.path)));
    labels.set(root.path, `${root.name} (${holder === "" ? "/" : holder})`);
  }
  return labels;
}

/** How the open-file list names a path: relative to its root, else its basename. */
export function openFileLabel(
  path: string,
  roots: readonly NodeEntry[],
  labels: ReadonlyMap<string, string> = rootLabels(roots),
): string {
  const match = findRootOf(path, roots);
  if (!match) return basename(path);
  if (roots.length < 2) return match.rel;
  return `${labels.get(match.root.path) ?? match.root.name}/${match.rel}`;
}
