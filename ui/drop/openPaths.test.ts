import { beforeEach, describe, expect, it } from "vitest";
import type { Pane } from "../state/appState";
import { showInMain, showInRight } from "../workspace/paneOps";
import { createAppStore, type AppStore } from "../state/store";
import { openPaths, pullPendingOpenPaths, listenOpenFiles, type OpenPathsDeps } from "./openPaths";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";
import { settle } from "../testing/settle";

let host: FakeHost;
let store: AppStore;
let notices: string[];
let deps: OpenPathsDeps;

const listed = () =>
  store.state.openFiles.map((e) => `${e.path}${e.preview ? "?" : ""}${e.missing ? "!" : ""}`);
const rootPaths = () => store.state.roots.map((r) => r.path);

beforeEach(() => {
  host = installFakeHost({
    "/w/notes/a.md": "# a",
    "/w/notes/b.md": "# b",
    "/w/notes/c.md": "# c",
    "/w/notes/deep/d.md": "# d",
    "/outside/plan.md": "# plan",
    "/outside/more.md": "# more",
  });
  host.others.add("/w/notes/pic.png");
  store = createAppStore();
  store.update({ roots: [{ path: "/w/notes", name: "notes" }] });
  notices = [];
  deps = {
    store,
    notify: (kind, message) => notices.push(`${kind}: ${message}`),
    showInMain: (path, mode) => showInMain(store, path, mode),
    showInRight: (path) => showInRight(store, path),
  };
});

describe("openPaths", () => {
  it("does nothing for an empty list", async () => {
    await openPaths([], "main", deps);
    expect(host.calls).toEqual([]);
  });

  it("pins dropped files in order and leaves the first one shown", async () => {
    await openPaths(["/w/notes/c.md", "/w/notes/a.md", "/w/notes/b.md"], "main", deps);
    expect(listed()).toEqual(["/w/notes/c.md", "/w/notes/a.md", "/w/notes/b.md"]);
    expect(store.state.mainDoc?.path).toBe("/w/notes/c.md");
    expect(notices).toEqual([]);
  });

  it("adds a dropped folder once, opens nothing, and says where it is", async () => {
    await openPaths(["/w/notes/deep"], "main", deps);
    await openPaths(["/w/notes/deep"], "main", deps);
    expect(rootPaths()).toEqual(["/w/notes", "/w/notes/deep"]);
    expect(store.state.openFiles).toEqual([]);
    expect(host.callsOf("read_markdown_file")).toEqual([]);
    expect(notices).toEqual([
      "info: Folder added: /w/notes/deep",
      "info: Already in the tree: /w/notes/deep",
    ]);
  });

  it("adds the parent folder of a file from outside every folder, once, and says so", async () => {
    await openPaths(["/outside/plan.md", "/outside/more.md"], "main", deps);
    expect(rootPaths()).toEqual(["/w/notes", "/outside"]);
    expect(host.callsOf("add_root")).toEqual([{ path: "/outside" }]);
    expect(notices).toEqual(["info: Added the parent folder to the list: /outside"]);
    expect(listed()).toEqual(["/outside/plan.md", "/outside/more.md"]);
    expect(store.state.mainDoc?.path).toBe("/outside/plan.md");
  });

  it("onto the open right pane: shows the first Markdown file there, keeps both listed, counts what was skipped", async () => {
    await showInRight(store, "/w/notes/c.md");
    await openPaths(["/w/notes/a.md", "/w/notes/pic.png", "/w/notes/b.md"], "right", deps);
    expect(store.state.rightDoc?.path).toBe("/w/notes/a.md");
    expect(listed()).toEqual(["/w/notes/c.md", "/w/notes/a.md", "/w/notes/b.md"]);
    expect(store.state.mainDoc).toBeNull();
    expect(notices).toEqual(["info: Skipped 1 non-Markdown item(s)"]);
  });

  it.each<[string, string[], Pane, string[]]>([
    ["a missing path is named", ["/nowhere/x.md"], "main", ["error: Not found: /nowhere/x.md"]],
    [
      "two others",
      ["/w/notes/pic.png", "/w/notes/pic.png"],
      "main",
      ["info: Skipped 2 non-Markdown item(s)"],
    ],
    [
      "missing and other paths share one notice",
      ["/gone", "/w/notes/pic.png", "/also/gone.md"],
      "main",
      ["error: Not found: /gone, /also/gone.md · Skipped 1 non-Markdown item(s)"],
    ],
    [
      "past three missing paths the rest are counted",
      ["/m1", "/m2", "/m3", "/m4", "/m5"],
      "main",
      ["error: Not found: /m1, /m2, /m3, … (+2)"],
    ],
    [
      "a mix: the last notice is what was left out",
      ["/outside/plan.md", "/gone"],
      "main",
      ["info: Added the parent folder to the list: /outside", "error: Not found: /gone"],
    ],
  ])("%s", async (_, paths, pane, expected) => {
    await openPaths(paths, pane, deps);
    expect(notices).toEqual(expected);
  });

  it("a missing path among others leaves the rest to open as usual", async () => {
    await openPaths(["/w/notes/a.md", "/nowhere/x.md", "/w/notes/deep", "/w/notes/b.md"], "main", deps);
    expect(listed()).toEqual(["/w/notes/a.md", "/w/notes/b.md"]);
    expect(rootPaths()).toEqual(["/w/notes", "/w/notes/deep"]);
    expect(store.state.mainDoc?.path).toBe("/w/notes/a.md");
    expect(notices).toEqual(["error: Not found: /nowhere/x.md"]);
  });

  it("a folder the host refuses ends the walk: later items are not processed", async () => {
    host.fail.set("add_root", "Failed to add folder: Permission denied (os error 13)");
    await openPaths(["/w/notes/a.md", "/w/notes/deep", "/w/notes/b.md"], "main", deps);
    expect(notices).toEqual(["error: Failed to add folder: Permission denied (os error 13)"]);
    expect(store.state.openFiles).toEqual([]);
    expect(host.callsOf("read_markdown_file")).toEqual([]);
  });

  it("a failed classification is one error notice", async () => {
    host.fail.set("classify_paths", "bridge closed");
    await openPaths(["/w/notes/a.md"], "main", deps);
    expect(notices).toEqual(["error: bridge closed"]);
  });

  it("two drops at once never list the auto-added folder twice", async () => {
    await Promise.all([
      openPaths(["/outside/plan.md"], "main", deps),
      openPaths(["/outside/more.md"], "main", deps),
    ]);
    expect(rootPaths()).toEqual(["/w/notes", "/outside"]);
    expect(listed().sort()).toEqual(["/outside/more.md", "/outside/plan.md"]);
  });
});

describe("files handed over by the desktop", () => {
  it("each open-files event pulls the queue into the main pane", async () => {
    const stop = listenOpenFiles(deps);
    await settle();
    host.pending.push("/outside/plan.md");
    host.emit("lumvar://open-files", null);
    await settle();
    expect(store.state.mainDoc?.path).toBe("/outside/plan.md");
    expect(rootPaths()).toEqual(["/w/notes", "/outside"]);
    expect(host.pending).toEqual([]);
    stop();
  });

  it("a pull with nothing waiting does nothing; a failed pull is one error notice", async () => {
    await pullPendingOpenPaths(deps);
    expect(host.callsOf("classify_paths")).toEqual([]);
    host.fail.set("take_pending_open_paths", "queue unavailable");
    await pullPendingOpenPaths(deps);
    expect(notices).toEqual(["error: queue unavailable"]);
  });
});
