import { useMemo, useRef } from "react";
import type { NodeEntry } from "../bridge/commands";
import { translate, type MessageKey } from "../i18n/i18n";
import { FilterResults } from "./FilterResults";
import { rootLabels } from "../common/paths";
import { SidebarSection, SidebarTool } from "./SidebarSection";
import type { FileRowHandlers, PanePaths } from "./sidebarTypes";
import type { TreeView } from "./TreeChildren";
import { handleTreeKey } from "./treeKeys";
import { TreeRootItem } from "./TreeRootItem";
import { useFolderTree } from "./useFolderTree";
import type { RowDrag } from "./useRowDrag";

export interface FolderTreeProps {
  readonly roots: readonly NodeEntry[];
  readonly panes: PanePaths;
  readonly hideEmptyDirs: boolean;
  readonly collapsed: boolean;
  readonly handlers: FileRowHandlers;
  readonly drag: RowDrag;
  readonly onToggleSection: () => void;
  readonly onAddRoot: () => void;
  readonly onRemoveRoot: (path: string) => void;
  readonly onSortRoots: () => void;
  readonly onError: (text: string) => void;
  readonly onNotice: (text: string) => void;
}

/** The added folders with their lazily listed contents, and the file-name filter. */
export function FolderTree(props: FolderTreeProps) {
  const { roots, collapsed } = props;
  const folderTree = useFolderTree(props);
  const { state } = folderTree;
  const labels = useMemo(() => rootLabels(roots), [roots]);
  const rowsRef = useRef<HTMLDivElement>(null);
  const view: TreeView = {
    tree: state,
    panes: props.panes,
    handlers: props.handlers,
    onToggle: folderTree.toggle,
  };
  const noRoots = roots.length === 0;

  const tools: [string, MessageKey, boolean, () => void][] = [
    ["↻", "refreshTree", state.busy || noRoots, folderTree.refresh],
    ["⇅", "sortByName", roots.length < 2, props.onSortRoots],
    ["⊞", "expandAll", state.busy || noRoots, folderTree.expandAll],
    ["⊟", "collapseAll", noRoots, folderTree.collapseAll],
    ["＋", "addFolderTitle", false, props.onAddRoot],
  ];
  const actions = tools.map(([glyph, key, disabled, onClick]) => (
    <SidebarTool key={key} glyph={glyph} title={translate(key)} disabled={disabled} onClick={onClick} />
  ));

  return (
    <SidebarSection
      className="sidebar-tree"
      title={translate("treeHeading")}
      collapsed={collapsed}
      onToggle={props.onToggleSection}
      actions={actions}
    >
      <input
        type="text"
        className="tree-filter"
        placeholder={translate("filterPlaceholder")}
        aria-label={translate("filterPlaceholder")}
        spellCheck={false}
        value={state.filterText}
        onChange={(event) => folderTree.setFilterText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== "ArrowDown") return;
          const first = rowsRef.current?.querySelector<HTMLButtonElement>("button.tree-row");
          if (!first) return;
          event.preventDefault();
          first.focus();
        }}
      />
      <div
        className="tree-rows"
        ref={rowsRef}
        onKeyDown={(event) => handleTreeKey(event.nativeEvent, event.currentTarget, props.handlers.onPinFile)}
      >
        {noRoots ? (
          <p className="sidebar-note">{translate("treeEmpty")}</p>
        ) : state.filterResult ? (
          <FilterResults
            matches={state.filterResult}
            truncated={state.filterTruncated}
            roots={roots}
            labels={labels}
            view={view}
          />
        ) : (
          <ul className="tree-roots">
            {roots.map((root, index) => (
              <TreeRootItem
                key={root.path}
                root={root}
                roots={roots}
                label={labels.get(root.path) ?? root.name}
                index={index}
                view={view}
                drag={props.drag}
                onRemoveRoot={props.onRemoveRoot}
              />
            ))}
          </ul>
        )}
      </div>
    </SidebarSection>
  );
}
