import type { NodeEntry } from "../bridge/commands";
import { findRootOf, rootLabels } from "../common/paths";

/** How a pane header shows its file's path. */
export type PaneDisplay =
  | { readonly kind: "whole"; readonly path: string }
  | { readonly kind: "split"; readonly root: string; readonly rel: string };

/** With several folders added, the path is shown as the root's label and the path below it. */
export function paneDisplay(path: string, roots: readonly NodeEntry[]): PaneDisplay {
  const match = roots.length >= 2 ? findRootOf(path, roots) : null;
  if (!match) return { kind: "whole", path };
  return { kind: "split", root: rootLabels(roots).get(match.root.path) ?? match.root.name, rel: match.rel };
}

// The path elements are laid out right to left so that a long path loses its
// beginning, not its end; the isolate marks keep its own characters in order.
const LEFT_TO_RIGHT_ISOLATE = "\u2066";
const POP_DIRECTIONAL_ISOLATE = "\u2069";

export const isolated = (text: string): string => `${LEFT_TO_RIGHT_ISOLATE}${text}${POP_DIRECTIONAL_ISOLATE}`;
