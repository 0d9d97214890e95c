import type { MatchEntry, NodeEntry } from "../bridge/commands";
import { translate } from "../i18n/i18n";
import { basename } from "../common/paths";
import type { TreeView } from "./TreeChildren";
import { TreeFileRow } from "./TreeFileRow";

interface FilterResultsProps {
  readonly matches: readonly MatchEntry[];
  readonly truncated: boolean;
  readonly roots: readonly NodeEntry[];
  readonly labels: ReadonlyMap<string, string>;
  readonly view: TreeView;
}

/** With several roots a match is named by its root's label, so "docs (a)/x.md" and "docs (b)/x.md" differ. */
export function matchLabel(
  match: MatchEntry,
  rootCount: number,
  labels: ReadonlyMap<string, string>,
): string {
  if (rootCount <= 1) return match.rel;
  return `${labels.get(match.root) ?? basename(match.root)}/${match.rel}`;
}

export function FilterResults({ matches, truncated, roots, labels, view }: FilterResultsProps) {
  return (
    <>
      <p className="sidebar-note">
        {translate("matchCount", { count: matches.length })}
        {truncated && translate("truncatedSuffix")}
      </p>
      <ul className="tree-children">
        {matches.map((match) => (
          <li key={match.path}>
            <TreeFileRow
              path={match.path}
              label={matchLabel(match, roots.length, labels)}
              depth={0}
              panes={view.panes}
              handlers={view.handlers}
            />
          </li>
        ))}
      </ul>
    </>
  );
}
