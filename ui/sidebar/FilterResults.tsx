import type { MatchEntry, NodeEntry } from "../bridge/commands";
import { translate } from "../i18n/i18n";
import { matchCountText, matchRowText } from "./matchRows";
import type { TreeView } from "./TreeChildren";
import { TreeFileRow } from "./TreeFileRow";

interface FilterResultsProps {
  readonly matches: readonly MatchEntry[];
  readonly truncated: boolean;
  readonly roots: readonly NodeEntry[];
  readonly labels: ReadonlyMap<string, string>;
  readonly view: TreeView;
}

export function FilterResults({ matches, truncated, roots, labels, view }: FilterResultsProps) {
  return (
    <>
      <p className="sidebar-note">
        {matchCountText(matches.length)}
        {truncated && translate("truncatedSuffix")}
      </p>
      <ul className="tree-children">
        {matches.map((match) => {
          const { name, folder } = matchRowText(match, roots.length, labels);
          return (
            <li key={match.path}>
              <TreeFileRow
                path={match.path}
                label={name}
                detail={folder}
                depth={0}
                panes={view.panes}
                handlers={view.handlers}
              />
            </li>
          );
        })}
      </ul>
    </>
  );
}
