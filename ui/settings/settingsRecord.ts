import { host, type ThemeChoice } from "../bridge/commands";
import { defaultSettings, type Settings } from "../state/appState";
import { isValidLocale, type Locale } from "../i18n/i18n";
import { snapFontScale } from "./fontScale";
import { FORMAT_VERSION, isRecord, parseVersioned, type StoredObject } from "../common/storedJson";

export type WindowGeometry = NonNullable<Settings["window"]>;

/** settings.json, field by field in the order it is written. */
export interface SettingsRecord {
  readonly version: 1;
  readonly locale: Locale;
  readonly theme: ThemeChoice;
  readonly hideEmptyDirs: boolean;
  readonly saveSession: boolean;
  readonly alwaysOnTop: boolean;
  /** Physical pixels; absent until the window was first captured. */
  readonly window?: WindowGeometry;
  readonly fontScale: number;
  readonly fullWidthBody: boolean;
  readonly markChanges: boolean;
}

export const SETTINGS_SAVE_FAILED = "[lumvar] settings save failed:";

const THEMES: readonly unknown[] = ["light", "dark", "auto"];

/** The stored settings, or null when there are none this version can use. */
export const parseSettingsText = (text: unknown): StoredObject | null => parseVersioned(text);

function flag(stored: StoredObject, key: string, fallback: boolean): boolean {
  const value = stored[key];
  return typeof value === "boolean" ? value : fallback;
}

function geometry(value: unknown): WindowGeometry | undefined {
  if (!isRecord(value)) return undefined;
  const { x, y, width, height } = value;
  const numbers = [x, y, width, height];
  if (!numbers.every((n) => typeof n === "number" && Number.isFinite(n))) return undefined;
  return { x: x as number, y: y as number, width: width as number, height: height as number };
}

/**
 * The settings from the defaults and the stored values, key by key: a missing,
 * null or mistyped field takes its default and never discards the others.
 */
export function readSettings(stored: StoredObject | null): Settings {
  const defaults = defaultSettings();
  if (!stored) return defaults;
  const window = geometry(stored.window) ?? defaults.window;
  return {
    theme: THEMES.includes(stored.theme) ? (stored.theme as ThemeChoice) : "auto",
    hideEmptyDirs: flag(stored, "hideEmptyDirs", defaults.hideEmptyDirs),
    saveSession: flag(stored, "saveSession", defaults.saveSession),
    alwaysOnTop: flag(stored, "alwaysOnTop", defaults.alwaysOnTop),
    ...(window ? { window } : {}),
    fontScale: "fontScale" in stored ? snapFontScale(stored.fontScale) : 1,
    fullWidthBody: flag(stored, "fullWidthBody", defaults.fullWidthBody),
    markChanges: flag(stored, "markChanges", defaults.markChanges),
  };
}

/**
 * The start-up locale: the settings' own field when they have one, else the
 * session's (a field only older writers put there). A value this UI does not
 * speak leaves English.
 */
export function chooseLocale(settings: StoredObject | null, session: StoredObject | null): Locale {
  const fromSettings = settings?.locale;
  const found = fromSettings === undefined || fromSettings === null ? session?.locale : fromSettings;
  return isValidLocale(found) ? found : "en";
}

export function buildSettingsRecord(settings: Settings, locale: Locale): SettingsRecord {
  const { window } = settings;
  return {
    version: FORMAT_VERSION,
    locale,
    theme: settings.theme,
    hideEmptyDirs: settings.hideEmptyDirs,
    saveSession: settings.saveSession,
    alwaysOnTop: settings.alwaysOnTop,
    ...(window ? { window: { x: window.x, y: window.y, width: window.width, height: window.height } } : {}),
    fontScale: snapFontScale(settings.fontScale),
    fullWidthBody: settings.fullWidthBody,
    markChanges: settings.markChanges,
  };
}

/** Writes the whole settings record; the promise rejects with the host's error. */
export function writeSettings(settings: Settings, locale: Locale): Promise<unknown> {
  return host.saveSettings(JSON.stringify(buildSettingsRecord(settings, locale)));
}

/**
 * Saves the settings without holding anyone up. A failure changes nothing in
 * memory; it is logged, and the next change tries again.
 */
export function saveSettings(settings: Settings, locale: Locale): Promise<void> {
  return writeSettings(settings, locale).then(
    () => undefined,
    (error: unknown) => console.warn(SETTINGS_SAVE_FAILED, error),
  );
}
