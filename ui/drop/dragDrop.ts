import type { AppState, DropTarget, Pane } from "../state/appState";
import type { StateAccess } from "../state/deps";
import { subscribeHostEvent } from "../bridge/events";
import type { ShellDragEvent } from "../bridge/protocol";

// The shell takes file drops on the web view itself and reports them with the
// pointer in physical pixels; the page turns them into a target and an open.

export interface DragDeps {
  readonly store: StateAccess<Pick<AppState, "rightDoc" | "dropTarget">>;
  /** The right pane's left edge in CSS pixels, or null when it is not on the page. */
  rightPaneLeft(): number | null;
  devicePixelRatio(): number;
  openPaths(paths: readonly string[], pane: Pane): unknown;
}

/** The pane under the pointer while the right pane is open; x is in physical pixels. */
export function paneAt(physicalX: number, deps: DragDeps): Pane {
  const left = deps.rightPaneLeft();
  const ratio = deps.devicePixelRatio();
  const x = physicalX / (Number.isFinite(ratio) && ratio > 0 ? ratio : 1);
  return left !== null && x >= left ? "right" : "main";
}

function setDropTarget(deps: DragDeps, dropTarget: DropTarget): void {
  // "over" arrives for every pointer move; only a change of target re-renders.
  if (deps.store.state.dropTarget !== dropTarget) deps.store.update({ dropTarget });
}

export function handleDragEvent(event: ShellDragEvent, deps: DragDeps): void {
  const rightOpen = deps.store.state.rightDoc !== null;
  switch (event.type) {
    case "enter":
    case "over":
      setDropTarget(deps, rightOpen ? paneAt(event.x, deps) : "window");
      return;
    case "leave":
      setDropTarget(deps, null);
      return;
    case "drop":
      setDropTarget(deps, null);
      void deps.openPaths(event.paths, rightOpen ? paneAt(event.x, deps) : "main");
      return;
    default: {
      const never: never = event;
      return never;
    }
  }
}

/** The right pane's left edge on the live page. */
export function rightPaneLeftOnPage(page: Document = document): number | null {
  const pane = page.querySelector(".pane-right");
  return pane ? pane.getBoundingClientRect().left : null;
}

export function listenDrag(deps: DragDeps): () => void {
  return subscribeHostEvent("shell:drag", (event) => handleDragEvent(event, deps));
}
