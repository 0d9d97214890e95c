import { Suspense, useSyncExternalStore, type CSSProperties } from "react";
import type { AppState, Pane } from "../state/appState";
import { openContextMenu } from "../state/contextMenu";
import { noteScrollReport } from "../session/sessionTriggers";
import { recordJump, showInMain, showInRight } from "../workspace/paneOps";
import type { AppStore } from "../state/store";
import { host, type FileContent } from "../bridge/commands";
import { BusyMark } from "../common/BusyMark";
import { cx } from "../common/cx";
import { defaultScrollPosition, linkMenuItems } from "../document";
import { DropOverlay } from "../drop/DropOverlay";
import { LazyMarkdownView } from "../workspace/documentView";
import { PaneHeader } from "./PaneHeader";
import { changeBaseFor, withoutChange } from "../state/changeRecords";

/** What a pane asks of the window, bound to the store by the window's own actions. */
export interface PaneActions {
  readonly historyButtons: (pane: Pane) => { readonly canBack: boolean; readonly canForward: boolean };
  readonly focusPane: (pane: Pane) => void;
  readonly back: (pane: Pane) => void;
  readonly forward: (pane: Pane) => void;
  readonly reload: (pane: Pane) => void;
  readonly toggleOutline: (pane: Pane) => void;
  readonly setOutlineOpen: (pane: Pane, open: boolean) => void;
  readonly setOutlineAvailable: (pane: Pane, available: boolean) => void;
  readonly toggleSidebar: () => void;
  readonly closeRight: () => void;
  readonly openRight: (path: string) => void;
  readonly reveal: (path: string) => void;
  readonly openInEditor: (path: string) => void;
  readonly copyPath: (path: string) => Promise<boolean>;
  readonly copyText: (text: string) => Promise<boolean>;
  readonly infoText: (text: string) => void;
  readonly errorText: (text: string) => void;
}

interface DocumentPaneProps {
  readonly pane: Pane;
  readonly doc: FileContent;
  readonly state: AppState;
  readonly rootPaths: readonly string[];
  readonly store: AppStore;
  readonly actions: PaneActions;
  readonly style?: CSSProperties;
}

/**
 * One pane showing a document: its header and the document view, wired to
 * the store. Everything the pane knows about its reader (the remembered
 * place, focus, the outline) goes to the view in this one step.
 */
export function DocumentPane({ pane, doc, state, rootPaths, store, actions, style }: DocumentPaneProps) {
  const main = pane === "main";
  const { path } = doc;
  const open = (target: string, pin: boolean, fragment: string | null = null) =>
    void (main
      ? showInMain(store, target, pin ? "pin" : "preview", fragment)
      : showInRight(store, target, fragment));
  const headerFocused = main
    ? state.rightDoc !== null && state.focusedPane === "main"
    : state.focusedPane === "right";
  const viewFocused = main
    ? state.focusedPane === "main" || state.rightDoc === null
    : state.focusedPane === "right";
  const history = actions.historyButtons(pane);
  const changes = store.memory.changeMarks[pane];
  const { count: changeCount } = useSyncExternalStore(changes.subscribe, changes.getSnapshot);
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
        changeCount={changeCount}
        onStepChange={(direction) => changes.step(direction)}
        onClearChanges={() => store.update((s) => withoutChange(s, path))}
        missing={state.openFiles.some((entry) => entry.path === path && entry.missing)}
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
      <div className="pane-busy-anchor">{state.reading[pane] !== null && <BusyMark />}</div>
      {/* Until the view's chunk arrives (the first document only), an empty pane holds its place. */}
      <Suspense fallback={<div className="markdown-pane" />}>
        <LazyMarkdownView
          filePath={path}
          content={doc.content}
          roots={rootPaths}
          themeTick={state.themeTick}
          changeBase={changeBaseFor(state, path, doc.content)}
          changes={changes}
          places={store.memory.places[pane]}
          onJump={(from) => recordJump(store, pane, path, from)}
          scrollPos={store.memory.scroll[pane].get(path) ?? defaultScrollPosition()}
          focused={viewFocused}
          outlineOpen={state.outlineOpen[pane]}
          onScrollPos={(position) => {
            store.memory.scroll[pane].set(path, position);
            noteScrollReport(store);
          }}
          onCopyText={(text) => host.copyText(text).then(() => undefined)}
          onOpenMarkdown={(target, fragment) => open(target, false, fragment ?? null)}
          onPinMarkdown={(target) => open(target, true)}
          onOpenInRightPane={actions.openRight}
          onLinkMenu={(target, x, y) => openContextMenu(store, { x, y }, linkMenuItems(target, linkActions))}
          onNotice={actions.infoText}
          onOutlineOpenChange={(value) => actions.setOutlineOpen(pane, value)}
          onOutlineAvailable={(value) => actions.setOutlineAvailable(pane, value)}
          onZoomFigure={(svg) => store.update({ lightboxFigure: svg })}
        />
      </Suspense>
      {state.dropTarget === pane && <DropOverlay scope="pane" />}
    </section>
  );
}
