import { describe, expect, it } from "vitest";
import { dragStarted, dropClass, dropTarget, insertionIndex } from "./rowDrag";

// Three rows of 26 px starting at y = 100: middles at 113, 139, 165.
const rows = [0, 1, 2].map((i) => ({ top: 100 + 26 * i, height: 26 }));

describe("row drag", () => {
  it.each([
    [0, 4, false],
    [0, -4, false],
    [0, 5, true],
    [0, -5, true],
    [10, 14.9, false],
  ])("from y=%d to y=%d is a drag: %s", (start, y, started) => {
    expect(dragStarted(start, y)).toBe(started);
  });

  it.each([
    [50, 0],
    [113, 0],
    [114, 1],
    [150, 2],
    [166, 3],
    [500, 3],
  ])("pointer at y=%d inserts at %d", (y, index) => {
    expect(insertionIndex(rows, y)).toBe(index);
  });

  it.each([
    ["onto itself", 1, 1, 1],
    ["just below itself", 1, 2, 1],
    ["to the top", 2, 0, 0],
    ["to the end", 0, 3, 2],
    ["two down", 0, 2, 1],
  ])("dropping %s: from %d at gap %d lands at %d", (_name, from, insertion, target) => {
    expect(dropTarget(from, insertion)).toBe(target);
  });

  it.each([
    [{ list: "roots", index: 1 }, "roots", 1, 3, "drop-before"],
    [{ list: "roots", index: 1 }, "roots", 0, 3, undefined],
    [{ list: "roots", index: 3 }, "roots", 2, 3, "drop-after"],
    [{ list: "roots", index: 3 }, "roots", 1, 3, undefined],
    [{ list: "open", index: 0 }, "roots", 0, 3, undefined],
    [null, "roots", 0, 3, undefined],
  ] as const)("indicator %j on %s row %d of %d: %s", (indicator, list, index, count, expected) => {
    expect(dropClass(indicator, list, index, count)).toBe(expected);
  });
});
