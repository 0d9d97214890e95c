import { Settings } from "lucide-react";
import { useCallback, useRef } from "react";
import type { NodeEntry } from "../bridge/commands";
import type { Point } from "../common/pointer";
import { translate } from "../i18n/i18n";
import { FolderTree } from "./FolderTree";
import { OpenFileList, type NamedOpenFile } from "./OpenFileList";
import { SidebarTool } from "./SidebarSection";
import type { DragList } from "./rowDrag";
import type { FileMenuSource } from "./sidebarTypes";
import { useRowDrag } from "./useRowDrag";

export interface SidebarProps {
  readonly width: number;
  /** Out of view, kept mounted so the tree keeps its state. */
  readonly hidden?: boolean;
  readonly roots: readonly NodeEntry[];
  readonly openFiles: readonly NamedOpenFile[];
  readonly currentPath: string | null;
  readonly rightPath: string | null;
  readonly collapsed: { readonly openFiles: boolean; readonly tree: boolean };
  readonly hideEmptyDirs: boolean;
  readonly version: string;
  readonly onToggleSection: (section: "openFiles" | "tree") => void;
  readonly onAddRoot: () => void;
  readonly onRemoveRoot: (path: string) => void;
  readonly onSelectOpen: (path: string) => void;
  readonly onCloseOpen: (path: string) => void;
  readonly onPreviewFile: (path: string) => void;
  readonly onPinFile: (path: string) => void;
  readonly onOpenRight: (path: string) => void;
  readonly onFileMenu: (path: string, source: FileMenuSource, at: Point) => void;
  readonly onReorderOpen: (from: number, to: number) => void;
  readonly onReorderRoots: (from: number, to: number) => void;
  readonly onSortOpen: () => void;
  readonly onSortRoots: () => void;
  readonly onError: (text: string) => void;
  readonly onNotice: (text: string) => void;
  readonly onOpenSettings: () => void;
}

export function Sidebar(props: SidebarProps) {
  const aside = useRef<HTMLElement>(null);
  const { onReorderOpen, onReorderRoots } = props;
  const rowsOf = useCallback(
    (list: DragList) => Array.from(aside.current?.querySelectorAll(`[data-drag-row="${list}"]`) ?? []),
    [],
  );
  const onReorder = useCallback(
    (list: DragList, from: number, to: number) =>
      (list === "open" ? onReorderOpen : onReorderRoots)(from, to),
    [onReorderOpen, onReorderRoots],
  );
  const drag = useRowDrag(rowsOf, onReorder);
  const panes = { currentPath: props.currentPath, rightPath: props.rightPath };
  const handlers = props;

  return (
    <aside className="sidebar" ref={aside} style={{ width: props.width }} hidden={props.hidden}>
      <div className="sidebar-scroll">
        <OpenFileList
          entries={props.openFiles}
          panes={panes}
          collapsed={props.collapsed.openFiles}
          handlers={handlers}
          drag={drag}
          onToggleSection={() => props.onToggleSection("openFiles")}
          onSelectOpen={props.onSelectOpen}
          onCloseOpen={props.onCloseOpen}
          onSortOpen={props.onSortOpen}
        />
        <FolderTree
          roots={props.roots}
          panes={panes}
          hideEmptyDirs={props.hideEmptyDirs}
          collapsed={props.collapsed.tree}
          handlers={handlers}
          drag={drag}
          onToggleSection={() => props.onToggleSection("tree")}
          onAddRoot={props.onAddRoot}
          onRemoveRoot={props.onRemoveRoot}
          onSortRoots={props.onSortRoots}
          onError={props.onError}
          onNotice={props.onNotice}
        />
      </div>
      <div className="sidebar-footer">
        <span className="sidebar-version">
          {props.version ? translate("versionLabel", { version: props.version }) : ""}
        </span>
        <SidebarTool
          glyph={<Settings size={15} strokeWidth={1.75} aria-hidden="true" />}
          title={translate("openSettings")}
          onClick={props.onOpenSettings}
        />
      </div>
    </aside>
  );
}
