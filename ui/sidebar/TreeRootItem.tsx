import type { NodeEntry } from "../bridge/commands";
import { cx } from "../common/cx";
import { IconButton } from "../common/IconButton";
import { contextMenu } from "../common/pointer";
import { translate } from "../i18n/i18n";
import { findRootOf } from "../common/paths";
import { dropClass } from "./rowDrag";
import { Caret, TreeChildren, type TreeView } from "./TreeChildren";
import type { RowDrag } from "./useRowDrag";

interface TreeRootItemProps {
  readonly root: NodeEntry;
  readonly roots: readonly NodeEntry[];
  readonly label: string;
  readonly index: number;
  readonly view: TreeView;
  readonly drag: RowDrag;
  readonly onRemoveRoot: (path: string) => void;
}

/** An added folder: its row (toggle, drag, remove) and, when open, its listing. */
export function TreeRootItem({ root, roots, label, index, view, drag, onRemoveRoot }: TreeRootItemProps) {
  const open = view.tree.expanded.has(root.path);
  const holds = (path: string | null) => path !== null && findRootOf(path, roots)?.root.path === root.path;
  const dragging = drag.dragging?.list === "roots" && drag.dragging.index === index;
  return (
    <li
      className={cx(
        "tree-root-item",
        dropClass(drag.indicator, "roots", index, roots.length),
        dragging && "dragging",
      )}
      data-drag-row="roots"
    >
      <div
        className={cx(
          "tree-root-row",
          holds(view.panes.currentPath) && "holds-main",
          holds(view.panes.rightPath) && "holds-right",
        )}
      >
        <button
          type="button"
          className="tree-row tree-root"
          title={root.path}
          aria-expanded={open}
          onMouseDown={(event) => drag.start("roots", index, event)}
          onClick={() => {
            if (!drag.isClickSuppressed()) view.onToggle(root.path);
          }}
          onContextMenu={contextMenu((at) => view.handlers.onFileMenu(root.path, "root", at))}
        >
          <Caret open={open} />
          <span className="tree-root-icon" aria-hidden="true">
            🗂
          </span>
          <span className="tree-label">{label}</span>
        </button>
        <IconButton
          className="tree-root-remove"
          label={translate("removeRootTitle")}
          onClick={() => onRemoveRoot(root.path)}
        >
          ✕
        </IconButton>
      </div>
      {open && <TreeChildren folder={root.path} depth={1} view={view} />}
    </li>
  );
}
