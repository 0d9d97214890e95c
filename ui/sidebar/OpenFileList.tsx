import { cx } from "../common/cx";
import { IconButton } from "../common/IconButton";
import { contextMenu, middleClick } from "../common/pointer";
import { translate } from "../i18n/i18n";
import type { OpenFile } from "../state/openFiles";
import { dropClass } from "./rowDrag";
import { SidebarSection, SidebarTool } from "./SidebarSection";
import type { FileRowHandlers, PanePaths } from "./sidebarTypes";
import type { RowDrag } from "./useRowDrag";

/** An open-file entry with the name the list shows for it. */
export interface NamedOpenFile extends OpenFile {
  readonly name: string;
  /** The file changed on disk while no pane showed it. */
  readonly changedUnseen?: boolean;
}

export interface OpenFileListProps {
  readonly entries: readonly NamedOpenFile[];
  readonly panes: PanePaths;
  readonly collapsed: boolean;
  readonly handlers: FileRowHandlers;
  readonly drag: RowDrag;
  readonly onToggleSection: () => void;
  readonly onSelectOpen: (path: string) => void;
  readonly onCloseOpen: (path: string) => void;
  readonly onSortOpen: () => void;
}

/** Kept files in their order, then the preview slot. */
export function OpenFileList(props: OpenFileListProps) {
  const kept = props.entries.filter((e) => !e.preview);
  const preview = props.entries.find((e) => e.preview);
  return (
    <SidebarSection
      title={translate("openFilesHeading")}
      collapsed={props.collapsed}
      onToggle={props.onToggleSection}
      actions={
        <SidebarTool
          glyph="⇅"
          title={translate("sortByName")}
          disabled={kept.length < 2}
          onClick={props.onSortOpen}
        />
      }
    >
      <ul className="open-list">
        {kept.map((entry, index) => (
          <OpenFileItem key={entry.path} entry={entry} index={index} keptCount={kept.length} list={props} />
        ))}
        {preview ? (
          <OpenFileItem
            key={preview.path}
            entry={preview}
            index={kept.length}
            keptCount={kept.length}
            list={props}
          />
        ) : (
          <li className="open-slot-empty" aria-hidden="true">
            {translate("previewSlotEmpty")}
          </li>
        )}
      </ul>
    </SidebarSection>
  );
}

function entryTitle(entry: OpenFile): string {
  if (entry.missing) return translate("missingFileTitle", { path: entry.path });
  if (entry.preview) return translate("previewFileTitle", { path: entry.path });
  return entry.path;
}

interface OpenFileItemProps {
  readonly entry: NamedOpenFile;
  readonly index: number;
  readonly keptCount: number;
  readonly list: OpenFileListProps;
}

function OpenFileItem({ entry, index, keptCount, list }: OpenFileItemProps) {
  const { path } = entry;
  const { panes, drag, handlers } = list;
  const active = panes.currentPath === path && "active";
  const activeRight = panes.rightPath === path && "active-right";
  const kept = !entry.preview;
  const middle = middleClick(() => handlers.onOpenRight(path));
  return (
    <li
      className={cx(
        "open-item",
        active,
        activeRight,
        entry.missing && "missing",
        kept && "open-pinned",
        kept && dropClass(drag.indicator, "open", index, keptCount),
        kept && drag.dragging?.list === "open" && drag.dragging.index === index && "dragging",
      )}
      data-drag-row={kept ? "open" : undefined}
    >
      <button
        type="button"
        className={cx("open-row", active, activeRight, entry.preview && "preview")}
        title={entryTitle(entry)}
        onMouseDown={(event) => {
          middle.onMouseDown(event);
          if (kept) drag.start("open", index, event);
        }}
        onMouseUp={middle.onMouseUp}
        onClick={() => {
          if (!drag.isClickSuppressed()) list.onSelectOpen(path);
        }}
        onDoubleClick={() => handlers.onPinFile(path)}
        onContextMenu={contextMenu((at) => handlers.onFileMenu(path, "open", at))}
      >
        {entry.missing && (
          <span className="open-missing-mark" aria-hidden="true">
            ⚠
          </span>
        )}
        <span className="open-name">{entry.name}</span>
        {entry.changedUnseen && !entry.missing && (
          <span
            className="open-changed-dot"
            role="img"
            aria-label={translate("changedWhileHidden")}
            title={translate("changedWhileHidden")}
          />
        )}
      </button>
      <IconButton
        className="open-close"
        label={translate("closeOpenTitle")}
        onClick={() => list.onCloseOpen(path)}
      >
        ✕
      </IconButton>
    </li>
  );
}
