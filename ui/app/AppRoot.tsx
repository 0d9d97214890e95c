import { useRef, useState } from "react";
import { settingsControls } from "./connectWindow";
import { DropOverlay } from "../drop/DropOverlay";
import { ContextMenu } from "../common/ContextMenu";
import { cx } from "../common/cx";
import { useStore } from "../common/store";
import { FigureLightbox, type LightboxHandle } from "../lightbox/FigureLightbox";
import { SettingsModal } from "../settings/SettingsModal";
import { createActions } from "./actions";
import { NoticeBox } from "./NoticeBox";
import { Splitter } from "./Splitter";
import { createAppStore } from "../state/store";
import { useStartup } from "./useStartup";
import { WindowContent } from "./WindowContent";
import { WindowSidebar } from "./WindowSidebar";

/** The one top-level component: owns the application state and lays out the window. */
export function AppRoot() {
  const [store] = useState(() => createAppStore());
  const [actions] = useState(() => createActions(store));
  const state = useStore(store);
  const body = useRef<HTMLDivElement>(null);
  // The zoom commands reach an open lightbox through this handle.
  const lightbox = useRef<LightboxHandle>(null);
  useStartup(store, lightbox);

  const dragSidebar = () => {
    const left = body.current?.getBoundingClientRect().left ?? 0;
    return (x: number) => actions.setSidebarWidth(x - left);
  };

  return (
    <div
      className={cx("app app-root", state.settings.fullWidthBody && "full-width-body")}
      data-locale={state.locale}
    >
      <div className="body" ref={body}>
        {/* Hidden rather than removed, so the tree keeps its open folders and place. */}
        <WindowSidebar state={state} actions={actions} hidden={!state.sidebarVisible} />
        {state.sidebarVisible && (
          <Splitter
            className="pane-splitter sidebar-splitter"
            onDragStart={dragSidebar}
            onDoubleClick={actions.resetSidebarWidth}
          />
        )}
        <WindowContent state={state} store={store} actions={actions} />
      </div>
      {state.contextMenu && (
        <ContextMenu
          x={state.contextMenu.x}
          y={state.contextMenu.y}
          items={state.contextMenu.items}
          onClose={actions.closeMenu}
        />
      )}
      {state.lightboxFigure !== null && (
        <FigureLightbox
          ref={lightbox}
          svg={state.lightboxFigure}
          onClose={() => store.update({ lightboxFigure: null })}
        />
      )}
      {state.settingsOpen && (
        <SettingsModal
          settings={state.settings}
          locale={state.locale}
          version={state.version}
          {...settingsControls(store)}
        />
      )}
      {state.dropTarget === "window" && <DropOverlay scope="window" />}
      {state.notice && <NoticeBox key={state.notice.id} notice={state.notice} />}
    </div>
  );
}
