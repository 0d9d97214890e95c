import type { Point } from "../common/pointer";
import type { MenuItem } from "./appState";
import type { AppStore } from "./store";

/** Shows a context menu at the pointer, replacing any open one; its items were made for this opening. */
export function openContextMenu(store: AppStore, at: Point, items: readonly MenuItem[]): void {
  store.update({ contextMenu: { x: at.x, y: at.y, items } });
}
