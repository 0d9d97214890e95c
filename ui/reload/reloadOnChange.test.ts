import { beforeEach, describe, expect, it } from "vitest";
import { initialAppState, type AppState } from "../state/appState";
import type { OpenFile } from "../state/openFiles";
import { createStore, type Store } from "../common/store";
import { handleFileChanged, listenFileChanges, type ReloadDeps } from "./fileChanges";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";
import { settle } from "../testing/settle";
import { keepWatchSetCurrent, watchSetChanged } from "./watchSet";

let host: FakeHost;
let store: Store<AppState>;
let notices: string[];
let deps: ReloadDeps;
let clock: number;

const A = "/w/a.md";
const B = "/w/b.md";
const entry = (path: string, flags: Partial<OpenFile> = {}): OpenFile => ({
  path,
  missing: false,
  preview: false,
  ...flags,
});
const listed = () => store.state.openFiles.map((e) => `${e.path}${e.missing ? "!" : ""}`);

beforeEach(() => {
  host = installFakeHost({ [A]: "# a v2", [B]: "# b" });
  store = createStore<AppState>({ ...initialAppState(), startupDone: true, openFiles: [entry(A), entry(B)] });
  notices = [];
  clock = 0;
  deps = {
    store,
    notify: (kind, message) => notices.push(`${kind}: ${message}`),
    now: () => `10:00:0${++clock}`,
  };
});

describe("a change of a shown file", () => {
  it("is read once and lands in both panes with the same time", async () => {
    store.update({ mainDoc: { path: A, content: "# a" }, rightDoc: { path: A, content: "# a" } });
    await handleFileChanged(A, deps);
    expect(host.callsOf("read_markdown_file")).toEqual([{ path: A }]);
    expect(store.state.mainDoc).toEqual({ path: A, content: "# a v2" });
    expect(store.state.rightDoc).toEqual({ path: A, content: "# a v2" });
    expect(store.state.reloadTimes).toEqual({ main: "10:00:01", right: "10:00:01" });
    expect(notices).toEqual([]);
  });

  it("leaves a pane that moved to another file while the read ran", async () => {
    store.update({ mainDoc: { path: A, content: "# a" }, rightDoc: { path: A, content: "# a" } });
    const release = host.hold("read_markdown_file");
    const running = handleFileChanged(A, deps);
    store.update({ mainDoc: { path: B, content: "# b" } });
    release();
    await running;
    expect(store.state.mainDoc).toEqual({ path: B, content: "# b" });
    expect(store.state.rightDoc).toEqual({ path: A, content: "# a v2" });
    expect(store.state.reloadTimes).toEqual({ main: null, right: "10:00:01" });
  });

  it("of a deleted file keeps the text, marks the entry missing and says why", async () => {
    store.update({ mainDoc: { path: A, content: "# a" } });
    host.files.delete(A);
    await handleFileChanged(A, deps);
    expect(store.state.mainDoc).toEqual({ path: A, content: "# a" });
    expect(listed()).toEqual([`${A}!`, B]);
    expect(notices).toEqual(["error: The file was deleted or moved: a.md"]);
    expect(store.state.reloadTimes.main).toBeNull();
  });

  it("that still exists but cannot be read is reported without the missing mark", async () => {
    store.update({ mainDoc: { path: A, content: "# a" } });
    host.fail.set("read_markdown_file", {
      code: "fileTooLarge",
      params: { sizeMb: "9.0", maxMb: "8" },
      message: "",
    });
    await handleFileChanged(A, deps);
    expect(listed()).toEqual([A, B]);
    expect(notices[0]).toMatch(/^error: Reload failed .*too large to display \(9\.0 MB, limit 8 MB\)/);
  });

  it("written again after a deletion reloads the pane and clears the mark", async () => {
    store.update({
      mainDoc: { path: A, content: "# a" },
      openFiles: [entry(A, { missing: true }), entry(B)],
    });
    await handleFileChanged(A, deps);
    expect(listed()).toEqual([A, B]);
    expect(store.state.mainDoc?.content).toBe("# a v2");
  });

  it("overlapping reads: the one completing last decides, even if it read first", async () => {
    store.update({ mainDoc: { path: A, content: "# a" } });
    const releaseFirst = host.hold("read_markdown_file");
    const first = handleFileChanged(A, deps);
    host.files.set(A, "# a v3");
    await handleFileChanged(A, deps);
    expect(store.state.mainDoc?.content).toBe("# a v3");
    releaseFirst();
    await first;
    expect(store.state.mainDoc?.content).toBe("# a v2");
    expect(store.state.reloadTimes.main).toBe("10:00:02");
  });
});

describe("a change of a listed file no pane shows", () => {
  it.each([
    ["deleted: marked missing, no notice", false, false, [`${A}!`, B]],
    ["re-created: mark cleared", true, true, [A, B]],
  ])("%s", async (_, markedBefore, exists, expected) => {
    store.update({ openFiles: [entry(A, { missing: markedBefore }), entry(B)] });
    if (!exists) host.files.delete(A);
    await handleFileChanged(A, deps);
    expect(listed()).toEqual(expected);
    expect(notices).toEqual([]);
    expect(host.callsOf("read_markdown_file")).toEqual([]);
  });

  it("an unchanged mark leaves the list as it was", async () => {
    const before = store.state.openFiles;
    await handleFileChanged(A, deps);
    expect(store.state.openFiles).toBe(before);
  });

  it("a file the list does not hold is ignored", async () => {
    await handleFileChanged("/w/unlisted.md", deps);
    expect(host.calls).toEqual([]);
  });
});

describe("host events", () => {
  it("file changes and watcher errors are followed until disposed", async () => {
    store.update({ mainDoc: { path: A, content: "# a" } });
    const stop = listenFileChanges(deps);
    await settle();
    host.emit("lumvar://file-changed", A);
    host.emit("lumvar://watch-error", "inotify watch limit reached");
    await settle();
    expect(store.state.mainDoc?.content).toBe("# a v2");
    expect(notices).toEqual(["error: Watch error: inotify watch limit reached"]);
    stop();
    host.emit("lumvar://watch-error", "again");
    expect(notices).toHaveLength(1);
  });
});

describe("the watch set", () => {
  it.each<[string[], string[], boolean]>([
    [[A, B], [A, B], false],
    [[A, B], [B, A], true],
    [[A], [A, B], true],
    [[A, B], [A], true],
    [[], [], false],
  ])("%j → %j changed: %s", (before, after, expected) => {
    expect(watchSetChanged(before, after)).toBe(expected);
  });

  const sent = () => host.callsOf("watch_files").map((a) => a.paths);

  it("follows the sequence of open paths, not the entries' flags", async () => {
    const stop = keepWatchSetCurrent(store, deps.notify);
    store.update({ openFiles: [entry(A, { missing: true }), entry(B)] });
    store.update({ openFiles: [entry(B), entry(A)] });
    store.update({ openFiles: [entry(B), entry(A), entry("/w/p.md", { preview: true })] });
    store.update({ openFiles: [entry(B), entry(A), entry("/w/q.md", { preview: true })] });
    store.update({ openFiles: [] });
    await settle();
    expect(sent()).toEqual([[A, B], [B, A], [B, A, "/w/p.md"], [B, A, "/w/q.md"], []]);
    stop();
  });

  it("sends nothing before the restore is done while the list is empty", async () => {
    store = createStore<AppState>({ ...initialAppState() });
    const stop = keepWatchSetCurrent(store, deps.notify);
    store.update({ paneRatio: 0.4 });
    store.update({ startupDone: true });
    await settle();
    expect(sent()).toEqual([]);
    store.update({ openFiles: [entry(A)] });
    store.update({ openFiles: [] });
    await settle();
    expect(sent()).toEqual([[A], []]);
    stop();
  });

  it("a refused watch set is one error notice with the host's text", async () => {
    host.fail.set("watch_files", "Failed to watch /w: No space left on device (os error 28)");
    const stop = keepWatchSetCurrent(store, deps.notify);
    await settle();
    expect(notices).toEqual(["error: Failed to watch /w: No space left on device (os error 28)"]);
    stop();
  });
});
