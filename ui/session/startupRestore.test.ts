import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { showInMain, showInRight } from "../workspace/paneOps";
import { createAppStore, type AppStore } from "../state/store";
import { getLocale, setLocale } from "../i18n/i18n";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";
import { runStartupRestore } from "./startupRestore";
import { startStartupReads } from "./startupReads";
import type { SettingsRecord } from "../settings/settingsRecord";

let host: FakeHost;
let store: AppStore;
let notices: string[];
let themes: string[];

const settingsText = (fields: Record<string, unknown> = {}) =>
  JSON.stringify({ version: 1, locale: "en", ...fields });
const sessionText = (fields: Record<string, unknown>) => JSON.stringify({ version: 1, roots: [], ...fields });

async function restore(width = 1400) {
  await runStartupRestore({
    store,
    scroll: store.memory.scroll,
    notify: (kind, message) => notices.push(`${kind}: ${message}`),
    applyTheme: (theme) => themes.push(theme),
    windowInnerWidth: () => width,
    showInMain: (path, mode) => showInMain(store, path, mode),
    showInRight: (path) => showInRight(store, path),
  });
}

/** Lets the fake host's answers to calls already made arrive. */
const answered = () => new Promise((resolve) => setTimeout(resolve, 0));

const listed = () =>
  store.state.openFiles.map((e) => `${e.path}${e.preview ? "?" : ""}${e.missing ? "!" : ""}`);

beforeEach(() => {
  host = installFakeHost({
    "/w/notes/a.md": "# a",
    "/w/notes/b.md": "# b",
    "/w/notes/sub/c.md": "# c",
    "/w/other/d.md": "# d",
  });
  store = createAppStore();
  notices = [];
  themes = [];
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
  setLocale("en");
  document.documentElement.style.removeProperty("--lumvar-body-font-scale");
});

describe("start-up restore", () => {
  it("brings back folders, open files, both panes, layout, positions and settings", async () => {
    host.stored.settings = settingsText({
      locale: "ja",
      theme: "dark",
      fontScale: 1.3,
      hideEmptyDirs: false,
    });
    host.stored.session = sessionText({
      roots: ["/w/notes", "/w/other"],
      openFiles: ["/w/notes/a.md", "/w/other/d.md", "/w/notes/gone.md", "/elsewhere/x.md"],
      previewFile: "/w/notes/sub/c.md",
      currentFile: "/w/notes/sub/c.md",
      rightFile: "/w/other/d.md",
      scrollRatios: { "/w/notes/sub/c.md": 0.5 },
      sidebarVisible: false,
      collapsedSections: { openFiles: true, tree: false },
      paneRatio: 0.3,
      sidebarWidth: 1000,
    });
    await restore(800);
    const s = store.state;
    expect(s.roots.map((r) => r.path)).toEqual(["/w/notes", "/w/other"]);
    expect(listed()).toEqual(["/w/notes/a.md", "/w/other/d.md", "/w/notes/gone.md!", "/w/notes/sub/c.md?"]);
    expect(s.mainDoc).toEqual({ path: "/w/notes/sub/c.md", content: "# c" });
    expect(s.rightDoc).toEqual({ path: "/w/other/d.md", content: "# d" });
    expect(store.memory.history.main).toEqual({
      stack: [{ path: "/w/notes/sub/c.md", place: null }],
      idx: 0,
    });
    expect(store.memory.scroll.main.get("/w/notes/sub/c.md")?.ratio).toBe(0.5);
    expect(store.memory.scroll.right.get("/w/notes/sub/c.md")?.ratio).toBe(0.5);
    expect([s.sidebarVisible, s.collapsedSections, s.paneRatio, s.sidebarWidth]).toEqual([
      false,
      { openFiles: true, tree: false },
      0.3,
      320,
    ]);
    expect(s.settings).toMatchObject({ theme: "dark", fontScale: 1.25, hideEmptyDirs: false });
    expect(themes).toEqual(["dark"]);
    expect(document.documentElement.style.getPropertyValue("--lumvar-body-font-scale")).toBe("1.25");
    expect([getLocale(), s.locale]).toEqual(["ja", "ja"]);
    expect(s.startupDone).toBe(true);
    expect(notices).toEqual([]);
    // Settings existed: nothing is written and the host's menu already speaks the stored language.
    expect(host.callsOf("save_settings")).toEqual([]);
    expect(host.callsOf("set_menu_locale")).toEqual([]);
  });

  it("drops a saved folder that no longer exists, with its files, and restores the rest", async () => {
    host.stored.settings = settingsText();
    host.stored.session = sessionText({
      roots: ["/w/removed", "/w/notes"],
      openFiles: ["/w/removed/x.md", "/w/notes/a.md"],
      currentFile: "/w/removed/x.md",
    });
    await restore();
    expect(notices).toEqual([
      "error: Could not restore folder: Failed to add folder: No such file or directory (os error 2)",
    ]);
    expect(store.state.roots.map((r) => r.path)).toEqual(["/w/notes"]);
    expect(listed()).toEqual(["/w/notes/a.md"]);
    expect(store.state.mainDoc).toBeNull();
    expect(store.state.startupDone).toBe(true);
  });

  it("lists a deleted current file as missing and leaves the main pane empty", async () => {
    host.stored.settings = settingsText();
    host.stored.session = sessionText({
      roots: ["/w/notes"],
      openFiles: ["/w/notes/deleted.md", "/w/notes/b.md"],
      currentFile: "/w/notes/deleted.md",
      rightFile: "/w/notes/b.md",
    });
    await restore();
    expect(listed()).toEqual(["/w/notes/deleted.md!", "/w/notes/b.md"]);
    expect(store.state.mainDoc).toBeNull();
    expect(host.callsOf("read_markdown_file")).toEqual([{ path: "/w/notes/b.md" }]);
    expect(store.state.rightDoc?.path).toBe("/w/notes/b.md");
  });

  it("with session saving off starts clean, but a locale stored only in the session still applies", async () => {
    host.stored.settings = JSON.stringify({ version: 1, saveSession: false });
    host.stored.session = sessionText({
      locale: "ja",
      roots: ["/w/notes"],
      openFiles: ["/w/notes/a.md"],
      currentFile: "/w/notes/a.md",
      sidebarVisible: false,
      paneRatio: 0.3,
    });
    await restore();
    expect(getLocale()).toBe("ja");
    expect(store.state.roots).toEqual([]);
    expect(store.state.openFiles).toEqual([]);
    expect([store.state.sidebarVisible, store.state.paneRatio]).toEqual([true, 0.5]);
    expect(host.callsOf("add_root")).toEqual([]);
  });

  it("a session whose roots is not a list restores nothing, not even its locale", async () => {
    host.stored.session = JSON.stringify({
      version: 1,
      roots: "/w/notes",
      locale: "ja",
      sidebarVisible: false,
    });
    await restore();
    expect(getLocale()).toBe("en");
    expect(store.state.sidebarVisible).toBe(true);
  });

  it.each([
    ["no settings file", null],
    ["a version-2 settings file", JSON.stringify({ version: 2, theme: "dark", fontScale: 2 })],
  ])("with %s, writes version 1 with the defaults at once", async (_, text) => {
    host.stored.settings = text;
    await restore();
    expect(JSON.parse(host.stored.settings ?? "null")).toEqual({
      version: 1,
      locale: "en",
      theme: "auto",
      hideEmptyDirs: true,
      saveSession: true,
      alwaysOnTop: false,
      fontScale: 1,
      fullWidthBody: false,
      markChanges: true,
    });
    expect(host.callsOf("set_menu_locale")).toEqual([]);
    expect(themes).toEqual(["auto"]);
  });

  it("without settings but with a Japanese session, writes ja and tells the menu, ignoring its failure", async () => {
    host.stored.session = sessionText({ locale: "ja" });
    host.fail.set("set_menu_locale", "no menu");
    await restore();
    expect((JSON.parse(host.stored.settings ?? "null") as SettingsRecord).locale).toBe("ja");
    expect(host.callsOf("set_menu_locale")).toEqual([{ locale: "ja" }]);
    expect(notices).toEqual([]);
  });

  const settingsFailure =
    "Failed to load settings.json: the text is not a JSON object. The file was kept as /d/settings.json.unreadable";
  const sessionFailure =
    "Failed to load session.json: Permission denied (os error 13). The file was kept as /d/session.json.unreadable";
  it.each([
    ["load_settings", "at the restore", settingsFailure],
    ["load_session", "at the restore", sessionFailure],
    ["load_settings", "before the first render", settingsFailure],
    ["load_session", "before the first render", sessionFailure],
  ])(
    "a %s that fails costs only that file (read %s): one notice, and the other still restores",
    async (command, when, error) => {
      host.stored.settings = settingsText({ theme: "dark" });
      host.stored.session = sessionText({ roots: ["/w/notes"], openFiles: ["/w/notes/a.md"] });
      host.fail.set(command, error);
      if (when === "before the first render") {
        // Failed and settled before the restore looks: no unhandled rejection, the same notice.
        startStartupReads();
        await answered();
      }
      await restore();
      expect(notices).toEqual([`error: ${error}`]);
      const settingsLost = command === "load_settings";
      expect(themes).toEqual([settingsLost ? "auto" : "dark"]);
      expect(listed()).toEqual(settingsLost ? ["/w/notes/a.md"] : []);
      expect(store.state.startupDone).toBe(true);
    },
  );

  it("restores from the reads started before the first render, without asking again, and only once", async () => {
    host.stored.settings = settingsText({ theme: "dark" });
    host.stored.session = sessionText({ roots: ["/w/notes"], openFiles: ["/w/notes/a.md"] });
    startStartupReads();
    await answered();
    // The files change after they were read: the restore shows what was read.
    host.stored.settings = settingsText({ theme: "light" });
    host.stored.session = sessionText({ roots: ["/w/other"], openFiles: ["/w/other/d.md"] });
    await restore();
    expect(themes).toEqual(["dark"]);
    expect(listed()).toEqual(["/w/notes/a.md"]);
    expect([host.callsOf("load_settings").length, host.callsOf("load_session").length]).toEqual([1, 1]);

    // The early answers are used up: a later restore reads the files as they are now.
    store = createAppStore();
    themes = [];
    await restore();
    expect(themes).toEqual(["light"]);
    expect(listed()).toEqual(["/w/other/d.md"]);
    expect([host.callsOf("load_settings").length, host.callsOf("load_session").length]).toEqual([2, 2]);
  });

  it("a failed read of the current file skips the right pane", async () => {
    host.stored.settings = settingsText();
    host.stored.session = sessionText({
      roots: ["/w/notes"],
      openFiles: ["/w/notes/a.md", "/w/notes/b.md"],
      currentFile: "/w/notes/a.md",
      rightFile: "/w/notes/b.md",
    });
    host.fail.set("read_markdown_file", {
      code: "fileTooLarge",
      params: { sizeMb: "9.0", maxMb: "8" },
      message: "",
    });
    await restore();
    expect(store.state.notice?.message).toMatch(/too large to display \(9\.0 MB, limit 8 MB\)/);
    expect(host.callsOf("read_markdown_file")).toEqual([{ path: "/w/notes/a.md" }]);
    expect(store.state.startupDone).toBe(true);
  });

  it("keeps a folder and file that arrived while the restore was running", async () => {
    host.stored.settings = settingsText();
    host.stored.session = sessionText({ roots: ["/w/notes"], openFiles: ["/w/notes/a.md"] });
    const release = host.hold("add_root");
    const running = restore();
    store.update({
      roots: [{ path: "/w/other", name: "other" }],
      openFiles: [{ path: "/w/other/d.md", missing: false, preview: false }],
    });
    release();
    await running;
    expect(store.state.roots.map((r) => r.path)).toEqual(["/w/notes", "/w/other"]);
    expect(listed()).toEqual(["/w/notes/a.md", "/w/other/d.md"]);
  });
});
