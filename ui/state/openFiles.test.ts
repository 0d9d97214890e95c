import { describe, expect, it } from "vitest";
import { moveItem } from "../common/lists";
import {
  afterShowInMain,
  afterShowInRight,
  displayOrder,
  reorderKept,
  sortKept,
  successorAfterRemoval,
  type OpenFile,
  type ShowMode,
} from "./openFiles";

// Compact notation: "a" is kept, "a?" is the preview, "a!" is kept and missing.
const parse = (notation: string): OpenFile[] =>
  notation
    .split(" ")
    .filter(Boolean)
    .map((token) => ({
      path: `/r/${token.replace(/[?!]/g, "")}.md`,
      preview: token.includes("?"),
      missing: token.includes("!"),
    }));
const show = (list: readonly OpenFile[]): string =>
  list.map((e) => `${e.path.slice(3, -3)}${e.preview ? "?" : ""}${e.missing ? "!" : ""}`).join(" ");
const p = (name: string) => `/r/${name}.md`;

describe("afterShowInMain", () => {
  it.each<[string, string, ShowMode, string]>([
    ["", "a", "preview", "a?"],
    ["a?", "b", "preview", "b?"],
    ["x a?", "b", "preview", "x b?"],
    ["a?", "a", "pin", "a"],
    ["a?", "a", "preview", "a?"],
    ["a b?", "a", "show", "a"],
    ["a b?", "c", "show", "a"],
    ["a b?", "c", "pin", "a c"],
    ["a! b", "a", "show", "a b"],
    ["a! b", "a", "pin", "a b"],
    ["a?! b", "a", "preview", "a? b"],
    ["a b", "b", "preview", "a b"],
  ])("[%s] + %s (%s) → [%s]", (before, file, mode, after) => {
    expect(show(afterShowInMain(parse(before), p(file), mode))).toBe(after);
  });
});

describe("afterShowInRight", () => {
  it.each([
    ["", "a", "a"],
    ["a?", "b", "a? b"],
    ["a?", "a", "a"],
    ["a! b", "a", "a b"],
    ["a b", "b", "a b"],
  ])("[%s] + %s → [%s]", (before, file, after) => {
    expect(show(afterShowInRight(parse(before), p(file)))).toBe(after);
  });
});

describe("display order, reorder and sort", () => {
  it("shows the preview after the kept entries wherever it is stored", () => {
    expect(show(displayOrder(parse("a b? c")))).toBe("a c b?");
  });

  it.each([
    ["a b c", 0, 2, "b c a"],
    ["a b c", 2, 0, "c a b"],
    ["a b c", 1, 9, "a c b"],
    ["a b c", 1, -4, "b a c"],
    ["a p? b c", 2, 0, "c a b p?"],
    ["a b c", 3, 0, "a b c"],
    ["a b c", -1, 0, "a b c"],
  ])("reorderKept([%s], %i, %i) → [%s]", (before, from, to, after) => {
    expect(show(reorderKept(parse(before), from, to))).toBe(after);
  });

  it("reorderKept leaves the list untouched when from is not a kept index", () => {
    const list = parse("a b? c");
    expect(reorderKept(list, 2, 0)).toBe(list);
  });

  it("sortKept orders kept entries by file name and puts the preview last", () => {
    const list: OpenFile[] = [
      { path: "/z/beta.md", missing: false, preview: false },
      { path: "/a/zeta.md", missing: false, preview: true },
      { path: "/y/Alpha.md", missing: true, preview: false },
      { path: "/b/gamma.md", missing: false, preview: false },
    ];
    expect(sortKept(list).map((e) => e.path)).toEqual([
      "/y/Alpha.md",
      "/z/beta.md",
      "/b/gamma.md",
      "/a/zeta.md",
    ]);
  });

  it("moveItem returns the same list when there is nothing to move", () => {
    const list = ["a", "b"];
    expect(moveItem(list, 5, 0)).toBe(list);
    expect(moveItem(list, 0.5, 0)).toBe(list);
    expect(moveItem(list, 0, Number.NaN)).toEqual(["b", "a"]);
  });
});

describe("successorAfterRemoval", () => {
  it.each([
    ["a b c", "b", "a c", "c"],
    ["a b c", "c", "a b", "b"],
    ["a b? c", "c", "a b?", "b"],
    ["a b? c", "a", "b? c", "c"],
    ["a", "a", "", undefined],
    ["a b", "zz", "a b", undefined],
  ])("removing %s from [%s]", (before, removed, after, next) => {
    const result = successorAfterRemoval(parse(before), p(removed));
    expect(show(result.list)).toBe(after);
    expect(result.next?.path).toBe(next === undefined ? undefined : p(next));
  });
});
