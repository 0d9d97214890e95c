import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createAppStore, type AppStore } from "../state/store";
import { setLocale } from "../i18n/i18n";
import { cancelSessionSave } from "../session/sessionSave";
import { connectWindow, settingsControls } from "./connectWindow";
import { noteScrollReport } from "../session/sessionTriggers";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";
import type { SessionRecord } from "../session/sessionRecord";
import type { SettingsRecord } from "../settings/settingsRecord";

let host: FakeHost;
let store: AppStore;
let disconnect: () => void;

const key = (k: string, extra: KeyboardEventInit = {}) =>
  window.dispatchEvent(new KeyboardEvent("keydown", { key: k, ctrlKey: true, cancelable: true, ...extra }));
const lastSession = () => JSON.parse(host.stored.session ?? "null") as SessionRecord | null;
const lastSettings = () => JSON.parse(host.stored.settings ?? "null") as SettingsRecord;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  host = installFakeHost({
    "/w/notes/a.md": "# a",
    "/w/notes/b.md": "# b",
    "/home/me/plan.md": "# plan",
  });
  host.stored.settings = JSON.stringify({ version: 1, locale: "en", fontScale: 1 });
  host.stored.session = JSON.stringify({
    version: 1,
    roots: ["/w/notes"],
    openFiles: ["/w/notes/a.md", "/w/notes/b.md"],
    currentFile: "/w/notes/a.md",
    rightFile: null,
    scrollRatios: { "/w/notes/a.md": 0.25 },
  });
  host.pending.push("/home/me/plan.md");
  store = createAppStore();
  disconnect = connectWindow(store, { lightbox: () => null });
});
afterEach(() => {
  disconnect();
  cancelSessionSave();
  vi.useRealTimers();
  vi.restoreAllMocks();
  setLocale("en");
});

describe("connectWindow", () => {
  it("restores, then opens what the desktop handed over, watches the list and saves the session", async () => {
    await vi.advanceTimersByTimeAsync(0);
    expect(store.state.startupDone).toBe(true);
    expect(store.state.roots.map((r) => r.path)).toEqual(["/w/notes", "/home/me"]);
    expect(store.state.openFiles.map((e) => e.path)).toEqual([
      "/w/notes/a.md",
      "/w/notes/b.md",
      "/home/me/plan.md",
    ]);
    expect(store.state.mainDoc?.path).toBe("/home/me/plan.md");
    expect(store.state.notice?.message).toBe("Added the parent folder to the list: /home/me");
    expect(host.callsOf("watch_files").at(-1)).toEqual({
      paths: ["/w/notes/a.md", "/w/notes/b.md", "/home/me/plan.md"],
    });
    await vi.advanceTimersByTimeAsync(500);
    expect(lastSession()).toMatchObject({
      roots: ["/w/notes", "/home/me"],
      openFiles: ["/w/notes/a.md", "/w/notes/b.md", "/home/me/plan.md"],
      currentFile: "/home/me/plan.md",
      scrollRatios: { "/w/notes/a.md": 0.25, "/w/notes/b.md": 0, "/home/me/plan.md": 0 },
    });
  });

  it("answers keys, the menu and the mouse with the current state", async () => {
    await vi.advanceTimersByTimeAsync(0);
    key("b");
    await vi.advanceTimersByTimeAsync(0);
    expect(store.state.sidebarVisible).toBe(false);
    host.emit("lumvar://menu", "toggle-sidebar");
    key("=");
    await vi.advanceTimersByTimeAsync(0);
    expect(store.state.sidebarVisible).toBe(true);
    expect(store.state.settings.fontScale).toBe(1.1);
    expect(lastSettings().fontScale).toBe(1.1);
    window.dispatchEvent(new MouseEvent("mouseup", { button: 3 }));
    await vi.advanceTimersByTimeAsync(0);
    expect(store.state.mainDoc?.path).toBe("/w/notes/a.md");
  });

  it("reloads a shown file the host reports changed, with a time stamp", async () => {
    await vi.advanceTimersByTimeAsync(0);
    host.files.set("/home/me/plan.md", "# plan, revised");
    host.emit("lumvar://file-changed", "/home/me/plan.md");
    await vi.advanceTimersByTimeAsync(0);
    expect(store.state.mainDoc?.content).toBe("# plan, revised");
    expect(store.state.reloadTimes.main).toEqual(expect.any(String));
  });

  it("stores the host's always-on-top state and the window's placement", async () => {
    await vi.advanceTimersByTimeAsync(0);
    host.emit("lumvar://always-on-top", true);
    host.emit("shell:window-changed", null);
    await vi.advanceTimersByTimeAsync(500);
    expect(lastSettings()).toMatchObject({
      alwaysOnTop: true,
      window: { x: 10, y: 20, width: 800, height: 600 },
    });
  });

  it("scroll reports save the session only after the restore and while saving is on", async () => {
    await vi.advanceTimersByTimeAsync(1000);
    const saves = () => host.callsOf("save_session").length;
    const before = saves();
    noteScrollReport(store);
    await vi.advanceTimersByTimeAsync(500);
    expect(saves()).toBe(before + 1);
    settingsControls(store).onSaveSession(false);
    noteScrollReport(store);
    await vi.advanceTimersByTimeAsync(500);
    expect(saves()).toBe(before + 1);
  });

  it("a second connection of the same store does not restore again; disconnecting stops listening", async () => {
    disconnect();
    disconnect = connectWindow(store, { lightbox: () => null });
    await vi.advanceTimersByTimeAsync(0);
    expect(host.callsOf("load_session")).toHaveLength(1);
    disconnect();
    key("b");
    host.emit("lumvar://menu", "toggle-sidebar");
    await vi.advanceTimersByTimeAsync(0);
    expect(store.state.sidebarVisible).toBe(true);
  });
});
