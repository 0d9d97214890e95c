import { contextMenu, middleClick } from "../common/pointer";
import { cx } from "../common/cx";
import { translate } from "../i18n/i18n";
import { isolated } from "../panes/paneDisplay";
import { treeIndent, type FileRowHandlers, type PanePaths } from "./sidebarTypes";
import { focusMainDocument } from "./treeKeys";

interface TreeFileRowProps {
  readonly path: string;
  readonly label: string;
  /** Shown after the label, dimmed and cut at its start: the folder of a filter match. */
  readonly detail?: string;
  readonly depth: number;
  readonly panes: PanePaths;
  readonly handlers: FileRowHandlers;
}

/** A Markdown file: click previews, double-click keeps, middle-click opens on the right. */
export function TreeFileRow({ path, label, detail, depth, panes, handlers }: TreeFileRowProps) {
  return (
    <button
      type="button"
      className={cx(
        "tree-row tree-file",
        panes.currentPath === path && "active",
        panes.rightPath === path && "active-right",
      )}
      style={{ paddingLeft: treeIndent(depth) }}
      title={translate("treeFileTitle", { path })}
      data-path={path}
      onClick={(event) => {
        handlers.onPreviewFile(path);
        // After a click the reader reads: Page Down and Space go to the
        // document. Space on a focused row (no pointer) stays in the tree.
        if (event.detail > 0) focusMainDocument();
      }}
      onDoubleClick={() => handlers.onPinFile(path)}
      {...middleClick(() => handlers.onOpenRight(path))}
      onContextMenu={contextMenu((at) => handlers.onFileMenu(path, "tree", at))}
    >
      <span className="tree-icon" aria-hidden="true">
        📄
      </span>
      <span className="tree-label">{label}</span>
      {detail ? <span className="tree-detail">{isolated(detail)}</span> : null}
    </button>
  );
}
