import { describe, expect, it } from "vitest";
import type { NodeEntry } from "../bridge/commands";
import { basename, findRootOf, isUnder, normalizePath, openFileLabel, parentDir, rootLabels } from "./paths";

const root = (path: string): NodeEntry => ({ path, name: basename(normalizePath(path)) || "/" });

describe("normalizePath", () => {
  it.each([
    ["/a/b/c", "/a/b/c"],
    ["/a//b/./c/", "/a/b/c"],
    ["/a/b/../c", "/a/c"],
    ["/../../a", "/a"],
    ["/a/..", "/"],
    ["/", "/"],
    ["", "/"],
    ["relative/x", "/relative/x"],
    ["C:/Users/../docs", "C:/docs"],
    ["C:", "C:/"],
    ["/日本語/./メモ", "/日本語/メモ"],
  ])("%j → %j", (input, expected) => {
    expect(normalizePath(input)).toBe(expected);
  });
});

describe("parentDir and basename", () => {
  it.each([
    ["/a/b/c.md", "/a/b", "c.md"],
    ["/a", "/", "a"],
    ["/", "/", ""],
    ["name.md", "/", "name.md"],
    ["/a/b/", "/a/b", ""],
  ])("%j", (path, parent, base) => {
    expect(parentDir(path)).toBe(parent);
    expect(basename(path)).toBe(base);
  });
});

describe("isUnder", () => {
  it.each([
    ["/a/docs", "/a/docs", true],
    ["/a/docs/x.md", "/a/docs", true],
    ["/a/docs2/x.md", "/a/docs", false],
    ["/a/doc", "/a/docs", false],
    ["/a/docs/../x.md", "/a/docs", true],
    ["/a/./docs/x.md", "/a/docs", false],
  ])("isUnder(%j, %j) is %s", (path, folder, expected) => {
    expect(isUnder(path, folder)).toBe(expected);
  });
});

describe("findRootOf", () => {
  const roots = [root("/w/docs"), root("/w/docs/inner"), root("/w/other/"), root("/")];
  it.each([
    ["/w/docs/a.md", "/w/docs", "a.md"],
    ["/w/docs/inner/b/c.md", "/w/docs/inner", "b/c.md"],
    ["/w/other/x.md", "/w/other/", "x.md"],
    ["/w/docs2/a.md", "/", "w/docs2/a.md"],
    ["/w/docs", "/", "w/docs"],
  ])("%j lies in %j as %j", (path, rootPath, rel) => {
    const match = findRootOf(path, roots);
    expect(match?.root.path).toBe(rootPath);
    expect(match?.rel).toBe(rel);
  });

  it("finds nothing outside every root, and not the root's own path", () => {
    const some = [root("/w/docs")];
    expect(findRootOf("/elsewhere/a.md", some)).toBeNull();
    expect(findRootOf("/w/docs", some)).toBeNull();
    expect(findRootOf("/w/docsx/a.md", some)).toBeNull();
    expect(findRootOf("/w/docs/a.md", [])).toBeNull();
  });
});

describe("rootLabels and openFileLabel", () => {
  it.each([
    ["unique names", ["/a/docs", "/b/notes"], ["docs", "notes"]],
    ["shared names", ["/a/docs", "/b/docs", "/c/x"], ["docs (a)", "docs (b)", "x"]],
    ["a shared name at the top", ["/docs", "/b/docs"], ["docs (/)", "docs (b)"]],
    ["holder taken after normalising", ["/a/b/../c/docs", "/d/docs/"], ["docs (c)", "docs (d)"]],
  ])("%s", (_name, paths, labels) => {
    const map = rootLabels(paths.map(root));
    expect(paths.map((p) => map.get(p))).toEqual(labels);
  });

  const two = [
    { path: "/a/docs", name: "docs" },
    { path: "/b/docs", name: "docs" },
  ];
  it.each([
    ["one root: the relative path", [two[0]!], "/a/docs/notes/x.md", "notes/x.md"],
    ["two roots: the root label first", two, "/a/docs/notes/x.md", "docs (a)/notes/x.md"],
    ["outside every root: the basename", two, "/tmp/loose.md", "loose.md"],
    ["no roots at all", [], "/a/docs/x.md", "x.md"],
  ])("%s", (_name, roots, path, expected) => {
    expect(openFileLabel(path, roots)).toBe(expected);
  });
});
