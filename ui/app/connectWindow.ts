import { subscribeHostEvent } from "../bridge/events";
import type { CommandContext } from "../commands/commandTable";
import { installCommandInputs, listenMenu, listenShellMouseButtons } from "../commands/shortcuts";
import type { LightboxZoom } from "../commands/zoom";
import { listenDrag, rightPaneLeftOnPage } from "../drop/dragDrop";
import { listenOpenFiles, openPaths, pullPendingOpenPaths, type OpenPathsDeps } from "../drop/openPaths";
import { listenFileChanges } from "../reload/fileChanges";
import { keepWatchSetCurrent } from "../reload/watchSet";
import {
  changeSaveSession,
  keepSessionSaved,
  sessionSnapshot,
  type SaveSessionDeps,
} from "../session/sessionTriggers";
import { runStartupRestore } from "../session/startupRestore";
import { openWebsite } from "../settings/helpWebsite";
import {
  applyAlwaysOnTop,
  changeLocale,
  changeTheme,
  storeWindowGeometry,
  updateSettings,
} from "../settings/settingsActions";
import type { SettingsModalProps } from "../settings/SettingsModal";
import { trackWindowGeometry } from "../settings/windowGeometry";
import type { Pane } from "../state/appState";
import { showNotice } from "../state/notices";
import { showInMain, showInRight } from "../workspace/paneOps";
import { keepWindowTitle, listenCloseRequests } from "./windowClose";
import type { AppStore } from "../state/store";
import { applyTheme } from "./theme";

// Binds the session, settings, command, drop and reload modules to the
// application's store, so the root component connects them in one call.

export interface WindowOptions {
  /** The enlarged diagram's zoom while one is open, else null. */
  lightbox(): LightboxZoom | null;
  /** The window whose keys and mouse buttons are heard; the page's own by default. */
  readonly win?: Window;
}

/** The store with the application's notices and pane loads, in the shape every handler here takes. */
export interface WindowDeps extends OpenPathsDeps {
  readonly store: AppStore;
}

export function paneLoaders(store: AppStore): WindowDeps {
  return {
    store,
    notify: (kind, message) => showNotice(store, kind, message),
    showInMain: (path, mode) => showInMain(store, path, mode),
    showInRight: (path) => showInRight(store, path),
  };
}

function settingsDeps(store: AppStore): SaveSessionDeps {
  return { store, applyTheme: (theme) => void applyTheme(theme), sessionSnapshot: sessionSnapshot(store) };
}

export type SettingsControls = Omit<SettingsModalProps, "settings" | "locale" | "version">;

/** The settings dialog's callbacks. */
export function settingsControls(store: AppStore): SettingsControls {
  const deps = settingsDeps(store);
  return {
    onLocale: (locale) => void changeLocale(store, locale),
    onTheme: (theme) => void changeTheme(deps, theme),
    onHideEmptyDirs: (hideEmptyDirs) => void updateSettings(store, { hideEmptyDirs }),
    onFullWidthBody: (fullWidthBody) => void updateSettings(store, { fullWidthBody }),
    onMarkChanges: (markChanges) => void updateSettings(store, { markChanges }),
    onSaveSession: (on) => void changeSaveSession(deps, on),
    onOpenWebsite: () => void openWebsite(store.state.locale, paneLoaders(store).notify),
    onClose: () => store.update({ settingsOpen: false }),
  };
}

// React may mount the root twice in development; the restore runs once per store.
const restored = new WeakSet<AppStore>();

function startOnce(store: AppStore, loaders: WindowDeps): void {
  if (restored.has(store)) return;
  restored.add(store);
  const deps = {
    ...loaders,
    scroll: store.memory.scroll,
    applyTheme: settingsDeps(store).applyTheme,
    windowInnerWidth: () => window.innerWidth,
  };
  // Paths handed over before the page was listening are waiting in the host's queue.
  void runStartupRestore(deps).then(() => pullPendingOpenPaths(loaders, true));
}

/**
 * Subscribes to the host's events, the window's keys, mouse buttons, drops,
 * moves and resizes, keeps the watch set and the session saved, and runs the
 * start-up restore. Returns the disposer for the root's unmount.
 */
export function connectWindow(store: AppStore, options: WindowOptions): () => void {
  const loaders = paneLoaders(store);
  const commands: CommandContext = { store, lightbox: () => options.lightbox() };
  const stops = [
    keepWatchSetCurrent(store, loaders.notify),
    keepSessionSaved(store, sessionSnapshot(store)),
    listenFileChanges(loaders),
    listenOpenFiles(loaders),
    listenMenu(commands),
    installCommandInputs(options.win ?? window, commands),
    listenShellMouseButtons(commands),
    listenDrag({
      store,
      rightPaneLeft: () => rightPaneLeftOnPage(),
      devicePixelRatio: () => window.devicePixelRatio,
      openPaths: (paths, pane: Pane) => openPaths(paths, pane, loaders),
    }),
    trackWindowGeometry({
      isStartupDone: () => store.state.startupDone,
      save: (geometry) => storeWindowGeometry(store, geometry),
    }),
    subscribeHostEvent("lumvar://always-on-top", (on) => void applyAlwaysOnTop(store, on)),
    keepWindowTitle(store),
    listenCloseRequests({
      state: () => store.state,
      snapshot: sessionSnapshot(store),
      geometry: {
        isStartupDone: () => store.state.startupDone,
        save: (geometry) => storeWindowGeometry(store, geometry),
      },
    }),
  ];
  startOnce(store, loaders);
  return () => stops.forEach((stop) => stop());
}
