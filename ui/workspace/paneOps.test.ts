import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";
import { showNotice } from "../state/notices";
import {
  closeFocusedFile,
  closeOpenFile,
  closeRight,
  navigateHistory,
  recordJump,
  showInMain,
  showInRight,
  toggleOutline,
  toggleRightPane,
} from "./paneOps";
import { appendRoot, removeRoot } from "./rootOps";
import { createAppStore, type AppStore } from "../state/store";
import { defaultScrollPosition, type ScrollPosition } from "../document";

const f = (name: string) => `/w/docs/${name}.md`;
const names = Array.from({ length: 51 }, (_, i) => `n${i}`);

let fake: FakeHost;
let store: AppStore;

const listed = () =>
  store.state.openFiles.map((e) => `${e.path}${e.preview ? "?" : ""}${e.missing ? "!" : ""}`);

beforeEach(() => {
  fake = installFakeHost(Object.fromEntries(["a", "b", "c", ...names].map((n) => [f(n), `# ${n}`])));
  store = createAppStore();
  appendRoot(store, { path: "/w/docs", name: "docs" });
});

describe("showInMain and showInRight", () => {
  it("single clicks share one preview slot; a double-click keeps the file", async () => {
    for (const n of ["a", "b", "c"]) await showInMain(store, f(n), "preview");
    expect(listed()).toEqual([`${f("c")}?`]);
    await showInMain(store, f("c"), "pin");
    expect(listed()).toEqual([f("c")]);
    expect(store.state.mainDoc).toEqual({ path: f("c"), content: "# c" });
  });

  it("marks the pane busy while the host reads, until the file shows or the read fails", async () => {
    for (const [name, exists] of [
      ["a", true],
      ["gone", false],
    ] as const) {
      const release = fake.hold("read_markdown_file");
      const shown = showInMain(store, f(name), "preview");
      expect(store.state.reading).toEqual({ main: f(name), right: null });
      release();
      expect(await shown).toBe(exists);
      expect(store.state.reading).toEqual({ main: null, right: null });
    }
    expect(store.state.mainDoc?.path).toBe(f("a"));
  });

  it("a file opened on the right joins as kept beside the preview", async () => {
    await showInMain(store, f("a"), "preview");
    await showInRight(store, f("b"));
    expect(listed()).toEqual([`${f("a")}?`, f("b")]);
    expect(store.state.rightDoc?.path).toBe(f("b"));
  });

  it("a failed read tells the user, marks a vanished file missing and keeps the pane", async () => {
    await showInMain(store, f("a"), "pin");
    await showInMain(store, f("b"), "pin");
    fake.files.delete(f("a"));
    expect(await showInMain(store, f("a"), "show")).toBe(false);
    expect(store.state.mainDoc?.path).toBe(f("b"));
    expect(store.state.notice).toMatchObject({
      kind: "error",
      message: "Failed to read the file: No such file or directory (os error 2)",
    });
    expect(listed()).toEqual([`${f("a")}!`, f("b")]);

    fake.files.set(f("a"), "back");
    await showInMain(store, f("a"), "show");
    expect(listed()).toEqual([f("a"), f("b")]);
  });

  it("a read refused for another reason leaves the entry unmarked", async () => {
    await showInMain(store, f("a"), "pin");
    await showInMain(store, f("b"), "pin");
    fake.fail.set("read_markdown_file", {
      code: "fileTooLarge",
      params: { sizeMb: "9.0", maxMb: "8" },
      message: "",
    });
    await showInMain(store, f("a"), "show");
    expect(listed()).toEqual([f("a"), f("b")]);
    expect(store.state.notice?.message).toContain("(9.0 MB, limit 8 MB)");
  });

  it("applies list changes to the list current when the read completes", async () => {
    const pending = showInMain(store, f("a"), "pin");
    store.update({ openFiles: [{ path: f("c"), missing: false, preview: false }] });
    await pending;
    expect(listed()).toEqual([f("c"), f("a")]);
  });

  it("clears the pane's reload time on every load", async () => {
    await showInMain(store, f("a"), "pin");
    store.update({ reloadTimes: { main: "10:00:00", right: "10:00:01" } });
    await showInMain(store, f("a"), "show");
    expect(store.state.reloadTimes).toEqual({ main: null, right: "10:00:01" });
  });
});

describe("closing", () => {
  it.each([
    ["the main file shows the entry that took its place", "b", ["a", "c"], "c"],
    ["the last entry shows the new last", "c", ["a", "b"], "b"],
    ["another entry leaves the main pane alone", "a", ["b", "c"], "b"],
  ])("closeOpenFile: %s", async (_name, closed, remaining, shown) => {
    for (const n of ["a", "b", "c"]) await showInMain(store, f(n), "pin");
    await showInMain(store, f("b"), "show");
    await closeOpenFile(store, f(closed));
    expect(listed()).toEqual(remaining.map(f));
    expect(store.state.mainDoc?.path).toBe(f(shown));
  });

  it("closing the only entry empties the main pane; the right pane's file closes that pane", async () => {
    await showInMain(store, f("a"), "pin");
    await showInRight(store, f("b"));
    store.update({ focusedPane: "right" });
    await closeOpenFile(store, f("b"));
    expect(store.state.rightDoc).toBeNull();
    expect(store.state.focusedPane).toBe("main");
    expect(store.memory.history.right).toEqual({ stack: [], idx: -1 });
    await closeOpenFile(store, f("a"));
    expect(store.state.mainDoc).toBeNull();
    expect(listed()).toEqual([]);
  });

  it("close-file moves the right file into the main pane, then closes files showing the next, then the window", async () => {
    await showInMain(store, f("a"), "pin");
    await showInRight(store, f("b"));
    const place = { ratio: 0.4, line: 12, endLine: 14, offset: 3, blockH: 40, atTop: false, atTail: false };
    store.memory.scroll.right.set(f("b"), place);

    await closeFocusedFile(store);
    expect(store.state.rightDoc).toBeNull();
    expect(store.state.mainDoc?.path).toBe(f("b"));
    expect(store.memory.scroll.main.get(f("b"))).toEqual(place);

    await closeFocusedFile(store);
    expect(store.state.mainDoc?.path).toBe(f("a"));
    expect(listed()).toEqual([f("a")]);

    await closeFocusedFile(store);
    expect(store.state.mainDoc).toBeNull();
    expect(listed()).toEqual([]);
    expect(fake.callsOf("hide_main_window")).toHaveLength(0);

    await closeFocusedFile(store);
    expect(fake.callsOf("hide_main_window")).toHaveLength(1);
  });

  it("close-file drops a preview from the list, and on the focused right pane closes only that pane", async () => {
    await showInMain(store, f("a"), "preview");
    await showInRight(store, f("b"));
    store.update({ focusedPane: "right" });
    await closeFocusedFile(store);
    expect(store.state.rightDoc).toBeNull();
    expect(store.state.mainDoc?.path).toBe(f("a"));
    await closeFocusedFile(store);
    expect(listed()).toEqual([f("b")]);
  });

  it("toggleRightPane opens the main file on the right and closes it again", async () => {
    await toggleRightPane(store);
    expect(store.state.rightDoc).toBeNull();
    await showInMain(store, f("a"), "preview");
    await toggleRightPane(store);
    expect(store.state.rightDoc?.path).toBe(f("a"));
    expect(listed()).toEqual([f("a")]);
    await toggleRightPane(store);
    expect(store.state.rightDoc).toBeNull();
  });
});

describe("navigateHistory", () => {
  it("goes back at most 49 steps after 51 files, and a new file drops the forward entries", async () => {
    for (const n of names) await showInMain(store, f(n), "preview");
    let steps = 0;
    for (;;) {
      const before = store.memory.history.main.idx;
      await navigateHistory(store, "main", -1);
      if (store.memory.history.main.idx === before) break;
      steps += 1;
    }
    expect(steps).toBe(49);
    expect(store.state.mainDoc?.path).toBe(f("n1"));
    // Going back neither adds history nor keeps files.
    expect(store.memory.history.main.stack).toHaveLength(50);
    expect(listed()).toEqual([`${f("n1")}?`]);

    await navigateHistory(store, "main", 1);
    await showInMain(store, f("a"), "preview");
    expect(store.memory.history.main.stack.map((entry) => entry.path)).toEqual([f("n1"), f("n2"), f("a")]);
    expect(store.memory.history.main.idx).toBe(2);
  });

  it("shows kept files as they are and others as the preview", async () => {
    await showInMain(store, f("a"), "pin");
    await showInMain(store, f("b"), "preview");
    await showInMain(store, f("c"), "preview");
    await navigateHistory(store, "main", -1);
    expect(listed()).toEqual([f("a"), `${f("b")}?`]);
    await navigateHistory(store, "main", -1);
    expect(listed()).toEqual([f("a")]);
  });

  it("moves the position even when the file it reaches was deleted", async () => {
    await showInMain(store, f("a"), "pin");
    await showInMain(store, f("b"), "pin");
    fake.files.delete(f("a"));
    await navigateHistory(store, "main", -1);
    expect(store.memory.history.main.idx).toBe(0);
    expect(store.state.mainDoc?.path).toBe(f("b"));
    expect(listed()).toEqual([`${f("a")}!`, f("b")]);
    expect(store.state.notice?.kind).toBe("error");
  });

  it("does nothing in a right pane that shows no file", async () => {
    await showInRight(store, f("a"));
    await showInRight(store, f("b"));
    closeRight(store);
    await navigateHistory(store, "right", -1);
    expect(store.state.rightDoc).toBeNull();
  });
});

describe("jumps within a file in the history", () => {
  const at = (line: number): ScrollPosition => ({ ...defaultScrollPosition(), line, atTop: false });

  // A view as the pane's history reaches it: the reader stands at `line`; a
  // fragment names a heading at the line its text gives ("#h40" at line 40).
  function attachView() {
    const view = { line: 0, moves: [] as number[] };
    store.memory.places.main.attach({
      here: () => at(view.line),
      moveTo: (place) => {
        view.line = place.line ?? 0;
        view.moves.push(view.line);
      },
      showFragment: (fragment) => {
        const found = /^h(\d+)$/.exec(fragment);
        if (found) view.line = Number(found[1]);
        return found !== null;
      },
    });
    return view;
  }

  it("Back returns to the place a jump left, across a file visit, and Forward comes again", async () => {
    const view = attachView();
    await showInMain(store, f("a"), "pin");
    view.line = 5;
    // An outline click from line 5 to line 60.
    recordJump(store, "main", f("a"), at(view.line));
    view.line = 60;
    await showInMain(store, f("b"), "preview");
    view.line = 0;

    await navigateHistory(store, "main", -1);
    expect(store.state.mainDoc?.path).toBe(f("a"));
    expect(store.memory.scroll.main.get(f("a"))?.line).toBe(60);
    view.line = 61;
    await navigateHistory(store, "main", -1);
    expect(view.moves).toEqual([5]);
    const reads = fake.callsOf("read_markdown_file").length;
    await navigateHistory(store, "main", 1);
    expect(view.moves).toEqual([5, 61]);
    // Moving within the file shown reads nothing again.
    expect(fake.callsOf("read_markdown_file")).toHaveLength(reads);
    await navigateHistory(store, "main", 1);
    expect(store.state.mainDoc?.path).toBe(f("b"));
    expect(store.memory.history.main.stack.map((e) => [e.path, e.place?.line ?? null])).toEqual([
      [f("a"), 5],
      [f("a"), 61],
      [f("b"), 0],
    ]);
  });

  it("a link to the shown file with a fragment jumps without a read; to another file, the fragment waits for its render", async () => {
    const view = attachView();
    await showInMain(store, f("a"), "pin");
    const reads = fake.callsOf("read_markdown_file").length;
    view.line = 3;
    expect(await showInMain(store, f("a"), "preview", "h40")).toBe(true);
    expect(view.line).toBe(40);
    expect(fake.callsOf("read_markdown_file")).toHaveLength(reads);
    // A fragment that names nothing leaves the reader and the history alone.
    await showInMain(store, f("a"), "preview", "nothing");
    expect(view.line).toBe(40);
    expect(store.memory.history.main.stack.map((e) => e.place?.line ?? null)).toEqual([3, null]);
    await navigateHistory(store, "main", -1);
    expect(view.line).toBe(3);

    await showInMain(store, f("b"), "preview", "h7");
    expect(store.memory.places.main.take(f("a"))).toBeNull();
    expect(store.memory.places.main.take(f("b"))).toBe("h7");
    expect(store.memory.places.main.take(f("b"))).toBeNull();
  });
});

describe("removeRoot", () => {
  it("closes the panes and list entries under the folder, even when the host refuses", async () => {
    fake.files.set("/w/other/x.md", "x");
    appendRoot(store, { path: "/w/other", name: "other" });
    await showInMain(store, f("a"), "pin");
    await showInMain(store, "/w/other/x.md", "pin");
    await showInRight(store, f("b"));
    store.update({ focusedPane: "right" });
    fake.fail.set("remove_root", "Could not remove");

    await removeRoot(store, "/w/docs");
    expect(store.state.roots.map((r) => r.path)).toEqual(["/w/other"]);
    expect(listed()).toEqual(["/w/other/x.md"]);
    expect(store.state.mainDoc?.path).toBe("/w/other/x.md");
    expect(store.state.rightDoc).toBeNull();
    expect(store.state.focusedPane).toBe("main");
    expect(store.state.notice).toMatchObject({ kind: "error", message: "Could not remove" });
  });
});

describe("store rules", () => {
  it("only the second of two quick notices shows, for five seconds of its own", () => {
    vi.useFakeTimers();
    try {
      showNotice(store, "info", "first");
      vi.advanceTimersByTime(3000);
      showNotice(store, "error", "second");
      vi.advanceTimersByTime(4000);
      expect(store.state.notice).toMatchObject({ kind: "error", message: "second" });
      vi.advanceTimersByTime(1000);
      expect(store.state.notice).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it("closes the enlarged diagram when a document or the colour scheme changes", async () => {
    await showInMain(store, f("a"), "pin");
    const cases: [string, () => void | Promise<unknown>, boolean][] = [
      ["another pane state", () => store.update({ focusedPane: "right" }), true],
      ["a new main document", () => showInMain(store, f("b"), "pin"), false],
      ["a reload with new text", () => store.update({ mainDoc: { path: f("b"), content: "new" } }), false],
      ["a right document", () => showInRight(store, f("c")), false],
      ["a theme tick", () => store.update((s) => ({ themeTick: s.themeTick + 1 })), false],
    ];
    for (const [name, change, stays] of cases) {
      store.update({ lightboxFigure: "<svg/>" });
      await change();
      expect(store.state.lightboxFigure !== null, name).toBe(stays);
    }
  });

  it("toggleOutline flips the focused pane's outline only while it has one", async () => {
    await showInMain(store, f("a"), "pin");
    toggleOutline(store);
    expect(store.state.outlineOpen.main).toBe(false);
    store.update({ outlineAvailable: { main: true, right: false } });
    toggleOutline(store);
    expect(store.state.outlineOpen).toEqual({ main: true, right: false });
  });
});
