import { listen } from "../bridge/bridge";
import type { HostEvent, Unlisten } from "../bridge/protocol";
import { closeFocusedFile, toggleOutline, toggleRightPane } from "./paneOps";
import { pickFolder } from "./rootOps";
import type { AppStore } from "./store";

export type HostEventHandlers = Partial<Record<HostEvent, (payload: unknown) => void>>;

/**
 * Subscribes to host events; the returned function removes every subscription,
 * including ones whose registration is still on its way.
 */
export function subscribeHostEvents(handlers: HostEventHandlers): () => void {
  let disposed = false;
  const unlistens: Unlisten[] = [];
  for (const [event, handler] of Object.entries(handlers)) {
    if (!handler) continue;
    listen(event, handler).then(
      (unlisten) => (disposed ? unlisten() : unlistens.push(unlisten)),
      (error: unknown) => console.warn(`[lumvar] could not subscribe to ${event}:`, error),
    );
  }
  return () => {
    disposed = true;
    for (const unlisten of unlistens.splice(0)) unlisten();
  };
}

/** Menu items whose work is a pane or folder operation. */
export function paneMenuActions(store: AppStore): Readonly<Record<string, () => void>> {
  return {
    "add-folder": () => void pickFolder(store),
    "close-file": () => void closeFocusedFile(store),
    "toggle-sidebar": () => store.update((s) => ({ sidebarVisible: !s.sidebarVisible })),
    "toggle-right-pane": () => void toggleRightPane(store),
    "toggle-outline": () => toggleOutline(store),
  };
}

export function hostEventHandlers(store: AppStore): HostEventHandlers {
  const menu = paneMenuActions(store);
  return {
    "lumvar://menu": (id) => {
      if (typeof id === "string" && Object.hasOwn(menu, id)) menu[id]?.();
    },
  };
}
