import { shellOps } from "../bridge/commands";
import { subscribeHostEvent } from "../bridge/events";
import { basename } from "../common/paths";
import type { SessionRecord } from "../session/sessionRecord";
import { saveSessionNow } from "../session/sessionSave";
import { sessionSavingActive } from "../session/sessionTriggers";
import { captureWindowGeometry, type GeometryDeps } from "../settings/windowGeometry";
import type { AppState } from "../state/appState";
import type { AppStore } from "../state/store";

// Closing the window ends the application, as on any GNOME desktop. The host
// asks first, so what waits in the save timers (the session, the window's
// last placement) is written before the process goes; it quits on its own
// after a short grace if the page never answers.

export interface CloseDeps {
  readonly state: () => Pick<AppState, "startupDone" | "settings">;
  readonly snapshot: () => SessionRecord;
  readonly geometry: GeometryDeps;
}

export async function closeWindow(deps: CloseDeps): Promise<void> {
  const saves: Promise<unknown>[] = [captureWindowGeometry(deps.geometry)];
  if (sessionSavingActive(deps.state())) saves.push(saveSessionNow(deps.snapshot));
  await Promise.all(saves);
  await shellOps.quit().catch(() => undefined);
}

export function listenCloseRequests(deps: CloseDeps): () => void {
  return subscribeHostEvent("shell:close-requested", () => void closeWindow(deps));
}

export const PRODUCT_NAME = "Lumvar";

/** The window's title: the main pane's file, then the product. */
export function windowTitle(mainPath: string | null): string {
  return mainPath === null ? PRODUCT_NAME : `${basename(mainPath)} — ${PRODUCT_NAME}`;
}

/** Keeps the page's title (which the shell gives the window) on the main pane's file. */
export function keepWindowTitle(store: AppStore, page: Document = document): () => void {
  const apply = () => {
    const title = windowTitle(store.state.mainDoc?.path ?? null);
    if (page.title !== title) page.title = title;
  };
  apply();
  return store.subscribe(apply);
}
