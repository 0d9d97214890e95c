import { shellOps, type ThemeChoice } from "../bridge/commands";
import type { AppStore } from "../state/store";

export const DARK_SCHEME_QUERY = "(prefers-color-scheme: dark)";

/**
 * Sets the application's theme; the web view's colour scheme follows it and
 * the stylesheet follows the colour scheme. "auto" follows the desktop.
 */
export function applyTheme(theme: ThemeChoice): Promise<void> {
  return shellOps.setTheme(theme).then(
    () => undefined,
    (error: unknown) => console.warn("[lumvar] setTheme failed:", error),
  );
}

/** Counts colour-scheme changes, so views can redraw what they drew in the old scheme. */
export function watchColourScheme(store: AppStore): () => void {
  if (typeof window.matchMedia !== "function") return () => undefined;
  const query = window.matchMedia(DARK_SCHEME_QUERY);
  const tick = () => store.update((s) => ({ themeTick: s.themeTick + 1 }));
  query.addEventListener("change", tick);
  return () => query.removeEventListener("change", tick);
}
