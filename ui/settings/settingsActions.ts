import { host, type ThemeChoice } from "../bridge/commands";
import type { AppState, Settings } from "../state/appState";
import type { StateAccess } from "../state/deps";
import { setLocale, type Locale } from "../i18n/i18n";
import { saveSettings, writeSettings, type WindowGeometry } from "./settingsRecord";

// What each settings control does. Every change is stored and written at once;
// the settings are small and the user expects them to stick.

export const MENU_LOCALE_FAILED = "[lumvar] menu locale failed:";

export type SettingsState = Pick<AppState, "settings" | "locale" | "startupDone">;

export interface SettingsDeps {
  readonly store: StateAccess<SettingsState>;
  /** Hands the theme to the shell (the application's own theme operation). */
  readonly applyTheme: (theme: ThemeChoice) => void;
}

/** Stores a change of the settings and writes the whole record. */
export function updateSettings(store: StateAccess<SettingsState>, change: Partial<Settings>): Promise<void> {
  store.update((s) => ({ settings: { ...s.settings, ...change } }));
  return saveSettings(store.state.settings, store.state.locale);
}

export function changeLocale(store: StateAccess<SettingsState>, locale: Locale): Promise<void> {
  setLocale(locale);
  store.update({ locale });
  const saved = saveSettings(store.state.settings, locale);
  // The menu is the host's; if it stays in the old language only the console says so.
  host.setMenuLocale(locale).catch((error: unknown) => console.warn(MENU_LOCALE_FAILED, error));
  return saved;
}

export function changeTheme(deps: SettingsDeps, theme: ThemeChoice): Promise<void> {
  const saved = updateSettings(deps.store, { theme });
  deps.applyTheme(theme);
  return saved;
}

/** The host changed the window's always-on-top state (its menu item). */
export function applyAlwaysOnTop(store: StateAccess<SettingsState>, alwaysOnTop: boolean): Promise<void> {
  return updateSettings(store, { alwaysOnTop });
}

/** Stores a captured window geometry; the promise rejects when the write fails. */
export function storeWindowGeometry(
  store: StateAccess<SettingsState>,
  window: WindowGeometry,
): Promise<unknown> {
  store.update((s) => ({ settings: { ...s.settings, window } }));
  return writeSettings(store.state.settings, store.state.locale);
}
