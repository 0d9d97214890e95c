import type { CSSProperties } from "react";
import { host, type FileContent } from "../bridge/commands";
import { noteScrollReport } from "../commands/connectWindow";
import { DropOverlay } from "../commands/DropOverlay";
import { cx } from "../common/cx";
import { linkMenuItems } from "../document/linkMenu";
import { defaultScrollPosition } from "../document/scrollPosition";
import { PaneDocument } from "../panes/PaneDocument";
import { PaneHeader } from "../panes/PaneHeader";
import type { AppActions } from "./actions";
import type { AppState, Pane } from "./appState";
import { openContextMenu } from "./menus";
import { showInMain, showInRight } from "./paneOps";
import type { AppStore } from "./store";

interface DocumentPaneProps {
  readonly pane: Pane;
  readonly doc: FileContent;
  readonly state: AppState;
  readonly rootPaths: readonly string[];
  readonly store: AppStore;
  readonly actions: AppActions;
  readonly style?: CSSProperties;
}

/** One pane showing a document: its header and the document view, wired to the store. */
export function DocumentPane({ pane, doc, state, rootPaths, store, actions, style }: DocumentPaneProps) {
  const main = pane === "main";
  const { path } = doc;
  const open = (target: string, pin: boolean) =>
    void (main ? showInMain(store, target, pin ? "pin" : "preview") : showInRight(store, target));
  const headerFocused = main
    ? state.rightDoc !== null && state.focusedPane === "main"
    : state.focusedPane === "right";
  const viewFocused = main
    ? state.focusedPane === "main" || state.rightDoc === null
    : state.focusedPane === "right";
  const history = actions.historyButtons(pane);
  const linkActions = {
    openInRightPane: actions.openRight,
    showInfo: actions.infoText,
    showError: actions.errorText,
  };

  return (
    <section
      className={cx("pane", !main && "pane-right")}
      style={style}
      onMouseDownCapture={() => actions.focusPane(pane)}
    >
      <PaneHeader
        pane={pane}
        path={path}
        text={doc.content}
        roots={state.roots}
        focused={headerFocused}
        reloadTime={state.reloadTimes[pane]}
        canBack={history.canBack}
        canForward={history.canForward}
        outlineOpen={state.outlineOpen[pane]}
        outlineAvailable={state.outlineAvailable[pane]}
        onToggleSidebar={actions.toggleSidebar}
        onBack={() => actions.back(pane)}
        onForward={() => actions.forward(pane)}
        onReload={() => actions.reload(pane)}
        onCopyPath={() => actions.copyPath(path)}
        onCopyText={actions.copyText}
        onReveal={() => actions.reveal(path)}
        onOpenInEditor={() => actions.openInEditor(path)}
        onOpenRight={() => actions.openRight(path)}
        onToggleOutline={() => actions.toggleOutline(pane)}
        onClose={actions.closeRight}
      />
      <PaneDocument
        filePath={path}
        content={doc.content}
        themeTick={state.themeTick}
        roots={rootPaths}
        scrollPos={store.memory.scroll[pane].get(path) ?? defaultScrollPosition()}
        focused={viewFocused}
        outlineOpen={state.outlineOpen[pane]}
        onScrollPos={(position) => {
          store.memory.scroll[pane].set(path, position);
          noteScrollReport(store);
        }}
        onOpenMarkdown={(target) => open(target, false)}
        onPinMarkdown={(target) => open(target, true)}
        onOpenInRightPane={actions.openRight}
        onLinkMenu={(target, at) => openContextMenu(store, at, linkMenuItems(target, linkActions))}
        onNotice={actions.infoText}
        onOutlineOpenChange={(value) => actions.setOutlineOpen(pane, value)}
        onOutlineAvailable={(value) => actions.setOutlineAvailable(pane, value)}
        onCopyText={(text) => host.copyText(text).then(() => undefined)}
        onZoomFigure={(svg) => store.update({ lightboxFigure: svg })}
      />
      {state.dropTarget === pane && <DropOverlay scope="pane" />}
    </section>
  );
}
