import type { MatchEntry } from "../bridge/commands";
import { translate } from "../i18n/i18n";
import { basename } from "../common/paths";

/** How a filter result row reads: the file's name, then the folder that holds it. */
export interface MatchRowText {
  readonly name: string;
  /** Folder path below the root ("" at the root's top); led by the root's label when several roots are added. */
  readonly folder: string;
}

// Forty matches in one deep folder all begin with the same folder path, so
// the name goes first and the folder after it, where the row may cut it.
export function matchRowText(
  match: MatchEntry,
  rootCount: number,
  labels: ReadonlyMap<string, string>,
): MatchRowText {
  const cut = match.rel.lastIndexOf("/");
  const name = match.rel.slice(cut + 1);
  const below = cut < 0 ? "" : match.rel.slice(0, cut);
  if (rootCount <= 1) return { name, folder: below };
  const root = labels.get(match.root) ?? basename(match.root);
  return { name, folder: below === "" ? root : `${root}/${below}` };
}

export function matchCountText(count: number): string {
  return count === 1 ? translate("matchCountOne") : translate("matchCount", { count });
}
