import { useMemo, useRef } from "react";
import { DropOverlay } from "../drop/DropOverlay";
import { Placeholder } from "../panes/Placeholder";
import type { AppActions } from "./actions";
import type { AppState } from "../state/appState";
import { DocumentPane } from "../panes/DocumentPane";
import { Splitter } from "./Splitter";
import type { AppStore } from "../state/store";

interface WindowContentProps {
  readonly state: AppState;
  readonly store: AppStore;
  readonly actions: AppActions;
}

/** The panes: main (or the placeholder), the splitter when both show a document, and the right pane. */
export function WindowContent({ state, store, actions }: WindowContentProps) {
  const content = useRef<HTMLElement>(null);
  const rootPaths = useMemo(() => state.roots.map((r) => r.path), [state.roots]);
  const { mainDoc, rightDoc } = state;
  const both = mainDoc !== null && rightDoc !== null;

  const dragRatio = () => {
    const box = content.current?.getBoundingClientRect();
    return (x: number) => {
      if (box && box.width > 0) actions.setPaneRatio((x - box.left) / box.width);
    };
  };
  const pane = { state, rootPaths, store, actions };

  return (
    <main className="content" ref={content}>
      {mainDoc ? (
        <DocumentPane
          pane="main"
          doc={mainDoc}
          style={both ? { flex: `0 0 calc(${state.paneRatio * 100}% - 3px)` } : undefined}
          {...pane}
        />
      ) : (
        <section className="pane" onMouseDownCapture={() => actions.focusPane("main")}>
          <Placeholder
            hasRoots={state.roots.length > 0}
            onToggleSidebar={actions.toggleSidebar}
            onAddFolder={actions.addFolder}
            onOpenSettings={actions.openSettings}
            busy={state.reading.main !== null}
          />
          {state.dropTarget === "main" && <DropOverlay scope="pane" />}
        </section>
      )}
      {both && (
        <Splitter className="pane-splitter" onDragStart={dragRatio} onDoubleClick={actions.resetPaneRatio} />
      )}
      {rightDoc && <DocumentPane pane="right" doc={rightDoc} {...pane} />}
    </main>
  );
}
