import { host, type NodeEntry, type ThemeChoice } from "../bridge/commands";
import type { AppState, PerPane } from "../state/appState";
import type { OpenFile } from "../state/openFiles";
import type { ScrollPosition } from "../document";
import type { Notify, PaneLoaders, StateAccess } from "../state/deps";
import { describeError, setLocale, translate } from "../i18n/i18n";
import { isUnder } from "../common/paths";
import { applyFontScale } from "../settings/fontScale";
import { parseSessionText, sessionLayout, sessionPaths, sessionScrollMaps } from "./sessionRecord";
import { chooseLocale, parseSettingsText, readSettings, saveSettings } from "../settings/settingsRecord";
import type { StoredObject } from "../common/storedJson";
import { takeStartupReads, type StoredRead } from "./startupReads";

export type StartupState = Pick<
  AppState,
  | "roots"
  | "openFiles"
  | "settings"
  | "locale"
  | "sidebarVisible"
  | "collapsedSections"
  | "paneRatio"
  | "sidebarWidth"
  | "startupDone"
>;

export interface StartupDeps extends PaneLoaders {
  readonly store: StateAccess<StartupState>;
  /** The remembered positions per pane, filled from the session. */
  readonly scroll: PerPane<Map<string, ScrollPosition>>;
  readonly notify: Notify;
  readonly applyTheme: (theme: ThemeChoice) => void;
  /** The window's inner width in CSS pixels, for the sidebar's width limits. */
  readonly windowInnerWidth: () => number;
}

/**
 * Brings the window back as the user left it. Whatever fails, the restore
 * ends with `startupDone` set, so saving, watching and hand-overs start.
 */
export async function runStartupRestore(deps: StartupDeps): Promise<void> {
  try {
    await restore(deps);
  } catch (error) {
    deps.notify("error", describeError(error));
  }
  deps.store.update({ startupDone: true });
}

/**
 * One stored file's text. A file the host cannot read (it has moved it aside
 * and says where) costs only its own part of the restore: the notice names
 * the kept file, and the restore goes on as if the file were not there.
 */
async function storedText(read: Promise<StoredRead>, notify: Notify): Promise<unknown> {
  const outcome = await read;
  if (outcome.ok) return outcome.value;
  notify("error", describeError(outcome.error));
  return null;
}

async function restore(deps: StartupDeps): Promise<void> {
  const { store } = deps;
  // Usually asked for by the entry module before the first render.
  const reads = takeStartupReads();
  const storedSettings = parseSettingsText(await storedText(reads.settings, deps.notify));
  const storedSession = parseSessionText(await storedText(reads.session, deps.notify));
  const settings = readSettings(storedSettings);
  store.update({ settings });
  deps.applyTheme(settings.theme);
  applyFontScale(settings.fontScale);
  const locale = chooseLocale(storedSettings, storedSession);
  setLocale(locale);
  store.update({ locale });
  if (!storedSettings) {
    // A first run, or a file this version cannot use: write a sound one now.
    void saveSettings(settings, locale);
    if (locale !== "en") host.setMenuLocale(locale).catch(() => undefined);
  }
  if (storedSession && settings.saveSession) await restoreSession(storedSession, deps);
}

async function restoreSession(stored: StoredObject, deps: StartupDeps): Promise<void> {
  const { store } = deps;
  store.update(sessionLayout(stored, deps.windowInnerWidth()));
  const saved = sessionPaths(stored);
  if (saved.roots.length === 0) return;
  const roots = await addSavedRoots(saved.roots, deps);
  store.update((s) => ({ roots: mergeByPath(roots, s.roots) }));
  const maps = sessionScrollMaps(stored);
  for (const pane of ["main", "right"] as const) {
    for (const [path, position] of maps[pane]) deps.scroll[pane].set(path, position);
  }
  const openFiles = await rebuildOpenFiles(saved, roots);
  store.update((s) => ({ openFiles: mergeOpenFiles(openFiles, s.openFiles) }));
  const shown = (path: string | null) => openFiles.find((e) => e.path === path && !e.missing)?.path;
  const current = shown(saved.currentFile);
  if (current !== undefined && !(await deps.showInMain(current, "show"))) return;
  const right = shown(saved.rightFile);
  if (right !== undefined) await deps.showInRight(right);
}

/** Re-adds the saved folders in order; one that fails is reported and left out. */
async function addSavedRoots(paths: readonly string[], deps: StartupDeps): Promise<NodeEntry[]> {
  const added: NodeEntry[] = [];
  for (const path of paths) {
    try {
      const entry = await host.addRoot(path);
      if (!added.some((r) => r.path === entry.path)) added.push(entry);
    } catch (error) {
      deps.notify("error", translate("restoreRootFailed", { error: describeError(error) }));
    }
  }
  return added;
}

async function openEntry(path: string, preview: boolean): Promise<OpenFile> {
  const exists = await host.statFile(path).catch(() => false);
  return { path, missing: exists !== true, preview };
}

/** The saved open files that still lie in an added folder, each marked missing when gone. */
async function rebuildOpenFiles(saved: ReturnType<typeof sessionPaths>, roots: readonly NodeEntry[]) {
  const inRoots = (path: string) => roots.some((r) => isUnder(path, r.path));
  const kept = [...new Set(saved.openFiles)].filter(inRoots);
  const { previewFile, currentFile } = saved;
  const withPreview =
    previewFile !== null &&
    previewFile === currentFile &&
    !kept.includes(previewFile) &&
    inRoots(previewFile);
  const entries = kept.map((path) => openEntry(path, false));
  if (withPreview) entries.push(openEntry(previewFile, true));
  return Promise.all(entries);
}

// Folders and files that arrived while the restore ran (a drop, a hand-over
// from the desktop) stay after the restored ones rather than being dropped.
function mergeByPath<T extends { readonly path: string }>(
  restored: readonly T[],
  current: readonly T[],
): T[] {
  return [...restored, ...current.filter((c) => !restored.some((r) => r.path === c.path))];
}

function mergeOpenFiles(restored: readonly OpenFile[], current: readonly OpenFile[]): OpenFile[] {
  const restoredPreview = restored.some((e) => e.preview);
  return mergeByPath(restored, restoredPreview ? current.filter((e) => !e.preview) : current);
}
