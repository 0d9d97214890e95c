import type { AppState } from "../state/appState";
import { applyFontScale, snapFontScale, stepFontScale } from "../settings/fontScale";
import { updateSettings } from "../settings/settingsActions";
import type { StateAccess } from "../state/deps";

export type ZoomKind = "in" | "out" | "actual";

/** The enlarged-diagram view's own zoom, which takes the commands while it is open. */
export interface LightboxZoom {
  zoomIn(): void;
  zoomOut(): void;
  actualSize(): void;
}

export interface ZoomDeps {
  readonly store: StateAccess<Pick<AppState, "settings" | "locale" | "startupDone">>;
  /** The open lightbox's zoom, or null when no diagram is enlarged. */
  lightbox(): LightboxZoom | null;
}

export function nextFontScale(current: number, kind: ZoomKind): number {
  if (kind === "actual") return 1;
  return snapFontScale(stepFontScale(current, kind === "in" ? 1 : -1));
}

/** Zooms the enlarged diagram if one is open, else the document's body text. */
export function zoom(kind: ZoomKind, deps: ZoomDeps): void {
  const lightbox = deps.lightbox();
  if (lightbox) {
    if (kind === "in") lightbox.zoomIn();
    else if (kind === "out") lightbox.zoomOut();
    else lightbox.actualSize();
    return;
  }
  const current = deps.store.state.settings.fontScale;
  const fontScale = nextFontScale(current, kind);
  if (fontScale === current) return;
  void updateSettings(deps.store, { fontScale });
  applyFontScale(fontScale);
}
