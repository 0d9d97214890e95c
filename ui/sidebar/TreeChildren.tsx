import { translate } from "../i18n/i18n";
import { treeIndent, type FileRowHandlers, type PanePaths } from "./sidebarTypes";
import { TreeFileRow } from "./TreeFileRow";
import type { TreeState } from "./treeOps";

export interface TreeView {
  readonly tree: TreeState;
  readonly panes: PanePaths;
  readonly handlers: FileRowHandlers;
  readonly onToggle: (path: string) => void;
}

export function Caret({ open }: { readonly open: boolean }) {
  return (
    <span className="tree-icon" aria-hidden="true">
      {open ? "▾" : "▸"}
    </span>
  );
}

/** The listing of an open folder: folders, then files, then notes. */
export function TreeChildren({ folder, depth, view }: { folder: string; depth: number; view: TreeView }) {
  const listing = view.tree.cache.get(folder);
  if (!listing) return null;
  const indent = { paddingLeft: treeIndent(depth) };
  return (
    <ul className="tree-children">
      {listing.dirs.map((dir) => {
        const open = view.tree.expanded.has(dir.path);
        return (
          <li key={dir.path}>
            <button
              type="button"
              className="tree-row tree-dir"
              style={indent}
              title={dir.path}
              aria-expanded={open}
              onClick={() => view.onToggle(dir.path)}
            >
              <Caret open={open} />
              <span className="tree-label">{dir.name}</span>
            </button>
            {open && <TreeChildren folder={dir.path} depth={depth + 1} view={view} />}
          </li>
        );
      })}
      {listing.files.map((file) => (
        <li key={file.path}>
          <TreeFileRow
            path={file.path}
            label={file.name}
            depth={depth}
            panes={view.panes}
            handlers={view.handlers}
          />
        </li>
      ))}
      {listing.truncated && (
        <li className="tree-note" style={indent}>
          {translate("dirTruncated")}
        </li>
      )}
      {listing.dirs.length === 0 && listing.files.length === 0 && (
        <li className="tree-note" style={indent}>
          {translate("dirEmpty")}
        </li>
      )}
    </ul>
  );
}
