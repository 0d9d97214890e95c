import { describe, expect, it } from "vitest";
import type { DirListing, FindResult } from "../bridge/commands";
import { createStore } from "../common/store";
import {
  LISTING_LIMIT,
  expandAll,
  expandBreadthFirst,
  initialTreeState,
  refreshTree,
  toggleFolder,
  type TreeHost,
  type TreeState,
} from "./treeOps";

// A tree where every folder holds `fanout` subfolders and one file, `depth` levels deep.
function generatedTree(fanout: number, depth: number) {
  const listed: string[] = [];
  const broken = new Set<string>();
  const listDir = (path: string): Promise<DirListing> => {
    listed.push(path);
    if (broken.has(path))
      return Promise.reject(new Error("Failed to read directory: Permission denied (os error 13)"));
    const level = path.split("/").length - 2;
    const dirs =
      level >= depth
        ? []
        : Array.from({ length: fanout }, (_, i) => ({ path: `${path}/d${i}`, name: `d${i}` }));
    return Promise.resolve({ dirs, files: [{ path: `${path}/note.md`, name: "note.md" }], truncated: false });
  };
  return { listDir, listed, broken };
}

function treeHost(listDir: TreeHost["listDir"], findFiles?: TreeHost["findFiles"]) {
  const errors: string[] = [];
  const notices: string[] = [];
  const host: TreeHost = {
    listDir,
    findFiles:
      findFiles ?? (() => Promise.resolve<FindResult>({ matches: [], truncated: false, skippedDirs: 0 })),
    onError: (text) => errors.push(text),
    onNotice: (text) => notices.push(text),
  };
  return { host, errors, notices };
}

describe("expand all", () => {
  it("lists exactly 150 folders of a larger tree, nearest levels first", async () => {
    // 1 + 3 + 9 + 27 + 81 + 243 + 729 folders from one root: far over the limit.
    const tree = generatedTree(3, 6);
    const result = await expandBreadthFirst(["/r"], tree.listDir, new Map(), new Set());
    expect(tree.listed).toHaveLength(LISTING_LIMIT);
    expect(result.truncated).toBe(true);
    const levels = tree.listed.map((p) => p.split("/").length - 2);
    expect(levels).toEqual([...levels].sort((a, b) => a - b));
    // Levels 0 to 4 (121 folders) complete, 29 of level 5, nothing deeper.
    expect(levels.filter((l) => l <= 4)).toHaveLength(121);
    expect(levels.filter((l) => l === 5)).toHaveLength(29);
    expect(levels.filter((l) => l === 6)).toHaveLength(0);
    expect([...result.expanded]).toEqual(tree.listed);
  });

  it.each([
    ["a tree within the limit", 2, 3, ["/r"], 15, false],
    ["two roots sharing the budget", 3, 5, ["/a", "/b"], LISTING_LIMIT, true],
    ["a tree of exactly the limit", 149, 1, ["/r"], LISTING_LIMIT, false],
  ])("%s", async (_name, fanout, depth, roots, listings, truncated) => {
    const tree = generatedTree(fanout, depth);
    const result = await expandBreadthFirst(roots, tree.listDir, new Map(), new Set());
    expect(tree.listed).toHaveLength(listings);
    expect(result.truncated).toBe(truncated);
    expect(tree.listed.slice(0, roots.length)).toEqual(roots);
  });

  it("skips a folder that fails, silently, and keeps what was open before", async () => {
    const tree = generatedTree(2, 2);
    tree.broken.add("/r/d0");
    const store = createStore<TreeState>({ ...initialTreeState(), expanded: new Set(["/elsewhere"]) });
    const { host, errors, notices } = treeHost(tree.listDir);
    await expandAll(store, host, ["/r"]);
    expect(store.state.expanded.has("/r/d0")).toBe(false);
    expect(store.state.expanded.has("/r/d1/d0")).toBe(true);
    expect(store.state.expanded.has("/elsewhere")).toBe(true);
    expect(tree.listed).not.toContain("/r/d0/d0");
    expect(errors).toEqual([]);
    expect(notices).toEqual([]);
    expect(store.state.busy).toBe(false);
  });

  it("tells the user once when cut off, and ignores a second run while busy", async () => {
    const tree = generatedTree(3, 5);
    const store = createStore(initialTreeState());
    const { host, notices } = treeHost(tree.listDir);
    await Promise.all([expandAll(store, host, ["/r"]), expandAll(store, host, ["/r"])]);
    expect(tree.listed).toHaveLength(LISTING_LIMIT);
    expect(notices).toEqual(["Too many folders — expanded only part of the tree"]);
  });
});

describe("toggle and refresh", () => {
  it("toggling lists a folder once open, keeps its listing when closed, and reports a failure", async () => {
    const tree = generatedTree(1, 1);
    tree.broken.add("/gone");
    const store = createStore(initialTreeState());
    const { host, errors } = treeHost(tree.listDir);
    await toggleFolder(store, host, "/r");
    await toggleFolder(store, host, "/r");
    expect(store.state.expanded.has("/r")).toBe(false);
    expect(store.state.cache.has("/r")).toBe(true);
    await toggleFolder(store, host, "/gone");
    expect(errors).toEqual(["Failed to read directory: Permission denied (os error 13)"]);
    expect(store.state.expanded.has("/gone")).toBe(false);
  });

  it("lists the first 150 open folders again and drops the ones that fail", async () => {
    const open = Array.from({ length: 152 }, (_, i) => `/r/f${i}`);
    const old: DirListing = { dirs: [], files: [], truncated: true };
    const store = createStore<TreeState>({
      ...initialTreeState(),
      expanded: new Set(open),
      cache: new Map(open.map((p) => [p, old])),
    });
    const tree = generatedTree(0, 0);
    tree.broken.add("/r/f1");
    await refreshTree(store, treeHost(tree.listDir).host, true);
    expect(tree.listed).toEqual(open.slice(0, 150));
    expect(store.state.expanded.has("/r/f1")).toBe(false);
    expect(store.state.cache.has("/r/f1")).toBe(false);
    expect(store.state.cache.get("/r/f0")?.truncated).toBe(false);
    expect(store.state.cache.get("/r/f151")).toBe(old);
    expect(store.state.expanded.has("/r/f151")).toBe(true);
  });

  it("searches again with the filter text, and stops without relisting when the search fails", async () => {
    const tree = generatedTree(0, 0);
    const store = createStore<TreeState>({
      ...initialTreeState(),
      filterText: "  note ",
      expanded: new Set(["/r"]),
    });
    const queries: string[] = [];
    const match = { path: "/r/note.md", rel: "note.md", root: "/r" };
    const find = (query: string) => {
      queries.push(query);
      return Promise.resolve({ matches: [match], truncated: true, skippedDirs: 0 });
    };
    await refreshTree(store, treeHost(tree.listDir, find).host, true);
    expect(queries).toEqual(["note"]);
    expect(store.state.filterResult).toEqual([match]);
    expect(store.state.filterTruncated).toBe(true);
    expect(tree.listed).toEqual(["/r"]);

    const failing = treeHost(tree.listDir, () => Promise.reject(new Error("Search failed")));
    await refreshTree(store, failing.host, true);
    expect(failing.errors).toEqual(["Search failed"]);
    expect(tree.listed).toEqual(["/r"]);
    expect(store.state.busy).toBe(false);
  });

  it("does nothing without roots", async () => {
    const tree = generatedTree(0, 0);
    const store = createStore<TreeState>({ ...initialTreeState(), expanded: new Set(["/r"]) });
    await refreshTree(store, treeHost(tree.listDir).host, false);
    expect(tree.listed).toEqual([]);
  });
});
