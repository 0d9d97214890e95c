import { commandLabel } from "../commands/commandTable";
import { BusyMark } from "../common/BusyMark";
import { translate } from "../i18n/i18n";
import { PaneTool } from "./PaneHeader";
import { SidebarIcon } from "./icons";

interface PlaceholderProps {
  readonly hasRoots: boolean;
  readonly onToggleSidebar: () => void;
  readonly onAddFolder: () => void;
  readonly onOpenSettings: () => void;
  /** A file is being read for this pane. */
  readonly busy?: boolean;
}

/** The main pane before a document is shown. */
export function Placeholder({
  hasRoots,
  onToggleSidebar,
  onAddFolder,
  onOpenSettings,
  busy = false,
}: PlaceholderProps) {
  return (
    <>
      <header className="pane-header pane-header-empty">
        <PaneTool label={commandLabel("toggle-sidebar")} onClick={onToggleSidebar}>
          <SidebarIcon />
        </PaneTool>
      </header>
      <div className="pane-busy-anchor">{busy && <BusyMark />}</div>
      <div className="placeholder">
        <h1 className="placeholder-title">Lumvar ルムヴァル</h1>
        <p className="placeholder-tagline">{translate("tagline")}</p>
        {hasRoots && <p className="placeholder-hint">{translate("placeholderTree")}</p>}
        <div className="placeholder-actions">
          <button type="button" className="placeholder-add" onClick={onAddFolder}>
            {translate("addFolder")}
          </button>
          <button
            type="button"
            className="placeholder-add placeholder-add-secondary"
            onClick={onOpenSettings}
          >
            {translate("openSettings")}
          </button>
        </div>
      </div>
    </>
  );
}
