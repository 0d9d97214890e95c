import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { initialAppState, type AppState } from "../state/appState";
import { createStore } from "../common/store";
import { getLocale, setLocale } from "../i18n/i18n";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";
import { settle } from "../testing/settle";
import { buildSessionSnapshot, sessionStateOf, type SessionRecord } from "../session/sessionRecord";
import { cancelSessionSave, scheduleSessionSave, sessionSavePending } from "../session/sessionSave";
import { changeSaveSession, keepSessionSaved, type SaveSessionDeps } from "../session/sessionTriggers";
import { applyAlwaysOnTop, changeLocale, changeTheme, storeWindowGeometry } from "./settingsActions";
import { trackWindowGeometry } from "./windowGeometry";
import type { SettingsRecord } from "./settingsRecord";

let host: FakeHost;
let warn: ReturnType<typeof vi.spyOn>;
const scroll = { main: new Map(), right: new Map() };

function appStore(change: Partial<AppState> = {}) {
  return createStore<AppState>({ ...initialAppState(), startupDone: true, ...change });
}

const snapshotOf = (store: { state: AppState }) => () =>
  buildSessionSnapshot(sessionStateOf(store.state, scroll));
const savedSessions = () =>
  host.callsOf("save_session").map((a) => JSON.parse(String(a.data)) as SessionRecord);
const savedSettings = () =>
  host.callsOf("save_settings").map((a) => JSON.parse(String(a.data)) as SettingsRecord);

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  cancelSessionSave();
  vi.useRealTimers();
  vi.restoreAllMocks();
  setLocale("en");
});

describe("scheduleSessionSave", () => {
  it("writes once, 500 ms after the last call, with the state current when it fires", async () => {
    const store = appStore();
    for (let i = 0; i < 10; i += 1) {
      scheduleSessionSave(snapshotOf(store));
      await vi.advanceTimersByTimeAsync(100);
    }
    store.update({ paneRatio: 0.3 });
    await vi.advanceTimersByTimeAsync(399);
    expect(savedSessions()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(savedSessions()).toHaveLength(1);
    expect(savedSessions()[0]?.paneRatio).toBe(0.3);
  });

  it("cancelling clears the pending save", async () => {
    scheduleSessionSave(snapshotOf(appStore()));
    cancelSessionSave();
    expect(sessionSavePending()).toBe(false);
    await vi.advanceTimersByTimeAsync(1000);
    expect(savedSessions()).toEqual([]);
  });

  it("logs a refused write with its prefix and tries again at the next change", async () => {
    host.fail.set("save_session", "Session too large");
    scheduleSessionSave(snapshotOf(appStore()));
    await vi.advanceTimersByTimeAsync(500);
    expect(warn).toHaveBeenCalledWith("[lumvar] session save failed:", "Session too large");
    host.fail.clear();
    scheduleSessionSave(snapshotOf(appStore()));
    await vi.advanceTimersByTimeAsync(500);
    expect(host.stored.session).not.toBeNull();
  });
});

describe("keepSessionSaved", () => {
  it.each<[string, Partial<AppState>, number]>([
    ["a layout change", { sidebarWidth: 200 }, 1],
    ["a new main file", { mainDoc: { path: "/w/a.md", content: "x" } }, 1],
    ["a list change", { openFiles: [{ path: "/w/a.md", missing: false, preview: true }] }, 1],
    ["a notice only", { notice: { kind: "info", message: "hi", id: 1 } }, 0],
    ["a drop target only", { dropTarget: "window" }, 0],
  ])("%s saves %s time(s)", async (_, change, saves) => {
    const store = appStore();
    const stop = keepSessionSaved(store, snapshotOf(store));
    store.update(change);
    await vi.advanceTimersByTimeAsync(500);
    expect(savedSessions()).toHaveLength(saves);
    stop();
  });

  it("a reload of the same file (new text, same path) saves nothing", async () => {
    const store = appStore({ mainDoc: { path: "/w/a.md", content: "old" } });
    const stop = keepSessionSaved(store, snapshotOf(store));
    store.update({ mainDoc: { path: "/w/a.md", content: "new" } });
    await vi.advanceTimersByTimeAsync(500);
    expect(savedSessions()).toEqual([]);
    stop();
  });

  it.each<[string, Partial<AppState>]>([
    ["before the restore is done", { startupDone: false }],
    ["with session saving off", { settings: { ...initialAppState().settings, saveSession: false } }],
  ])("saves nothing %s", async (_, change) => {
    const store = appStore(change);
    const stop = keepSessionSaved(store, snapshotOf(store));
    store.update({ paneRatio: 0.7 });
    await vi.advanceTimersByTimeAsync(1000);
    expect(savedSessions()).toEqual([]);
    stop();
  });
});

describe("the settings dialog's effects", () => {
  const deps = (store = appStore()): SaveSessionDeps & { applied: string[] } => {
    const applied: string[] = [];
    return { store, applyTheme: (t) => applied.push(t), sessionSnapshot: snapshotOf(store), applied };
  };

  it("a language change switches the UI, writes the settings with it and tells the menu", async () => {
    const d = deps();
    await changeLocale(d.store, "ja");
    expect(getLocale()).toBe("ja");
    expect(d.store.state.locale).toBe("ja");
    expect(savedSettings().at(-1)).toMatchObject({ version: 1, locale: "ja" });
    expect(host.callsOf("set_menu_locale")).toEqual([{ locale: "ja" }]);
  });

  it("a menu that cannot follow the language only warns on the console", async () => {
    host.fail.set("set_menu_locale", "menu busy");
    await changeLocale(appStore(), "ja");
    await settle();
    expect(warn).toHaveBeenCalledWith("[lumvar] menu locale failed:", "menu busy");
    expect(getLocale()).toBe("ja");
  });

  it("a theme change is stored, written and applied", async () => {
    const d = deps();
    await changeTheme(d, "dark");
    expect(d.store.state.settings.theme).toBe("dark");
    expect(savedSettings().at(-1)).toMatchObject({ theme: "dark" });
    expect(d.applied).toEqual(["dark"]);
  });

  it("turning session saving on writes the session within 500 ms; off cancels a pending save", async () => {
    const d = deps();
    await changeSaveSession(d, false);
    scheduleSessionSave(d.sessionSnapshot);
    await changeSaveSession(d, false);
    await vi.advanceTimersByTimeAsync(1000);
    expect(savedSessions()).toEqual([]);
    await changeSaveSession(d, true);
    await vi.advanceTimersByTimeAsync(500);
    expect(savedSessions()).toHaveLength(1);
    expect(savedSettings().map((s) => s.saveSession)).toEqual([false, false, true]);
  });

  it("a failed settings write is logged and leaves the state in memory", async () => {
    host.fail.set("save_settings", "Settings too large");
    const d = deps();
    await changeTheme(d, "light");
    expect(warn).toHaveBeenCalledWith("[lumvar] settings save failed:", "Settings too large");
    expect(d.store.state.settings.theme).toBe("light");
  });

  it.each([true, false])("the always-on-top event with %s stores and writes it", async (on) => {
    const store = appStore();
    await applyAlwaysOnTop(store, on);
    expect(store.state.settings.alwaysOnTop).toBe(on);
    expect(savedSettings().map((s) => s.alwaysOnTop)).toEqual([on]);
  });
});

describe("window geometry capture", () => {
  function track(store = appStore()) {
    const stop = trackWindowGeometry({
      isStartupDone: () => store.state.startupDone,
      save: (geometry) => storeWindowGeometry(store, geometry),
    });
    return { store, stop };
  }
  const moved = () => host.emit("shell:window-changed", null);

  it("stores the normal geometry 500 ms after the last move", async () => {
    const { store, stop } = track();
    await settle();
    moved();
    await vi.advanceTimersByTimeAsync(300);
    moved();
    await vi.advanceTimersByTimeAsync(499);
    expect(savedSettings()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(host.callsOf("shell:window.geometry")).toHaveLength(1);
    expect(store.state.settings.window).toEqual({ x: 10, y: 20, width: 800, height: 600 });
    expect(savedSettings()[0]?.window).toEqual({ x: 10, y: 20, width: 800, height: 600 });
    stop();
  });

  it.each([
    ["maximised", { maximized: true }],
    ["full-screen", { fullscreen: true }],
  ])("stores nothing while %s", async (_, state) => {
    Object.assign(host.geometry, state);
    const { store, stop } = track();
    await settle();
    moved();
    await vi.advanceTimersByTimeAsync(500);
    expect(store.state.settings.window).toBeUndefined();
    expect(savedSettings()).toEqual([]);
    stop();
  });

  it("ignores moves before the restore is done", async () => {
    const { stop } = track(appStore({ startupDone: false }));
    await settle();
    moved();
    await vi.advanceTimersByTimeAsync(1000);
    expect(host.callsOf("shell:window.geometry")).toEqual([]);
    stop();
  });

  it("logs a failed capture with its own prefix", async () => {
    host.fail.set("save_settings", "disk full");
    const { stop } = track();
    await settle();
    moved();
    await vi.advanceTimersByTimeAsync(500);
    expect(warn).toHaveBeenCalledWith("[lumvar] window geometry save failed:", "disk full");
    stop();
  });

  it("stops following the window once disposed", async () => {
    const { stop } = track();
    await settle();
    moved();
    stop();
    moved();
    await vi.advanceTimersByTimeAsync(1000);
    expect(host.callsOf("shell:window.geometry")).toEqual([]);
  });
});
