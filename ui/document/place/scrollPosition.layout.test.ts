// Finding the blocks of a laid-out page (the one at the top edge, the one a
// line falls in) and capturing and restoring a place among them.
import { describe, expect, it } from "vitest";
import {
  captureScrollPosition,
  defaultScrollPosition,
  findBlockAtTop,
  findBlockForLine,
  restoreTarget,
  scaleOffset,
  type BlockLookup,
  type BlockRect,
  type ScrollPosition,
} from "./scrollPosition";

const pos = (fields: Partial<ScrollPosition>): ScrollPosition => ({ ...defaultScrollPosition(), ...fields });

const blocks = (...rects: [number, number][]) => {
  const reads: number[] = [];
  const rectOf = (i: number): BlockRect => {
    reads.push(i);
    const [top, bottom] = rects[i] ?? [0, 0];
    return { top, bottom };
  };
  return { count: rects.length, rectOf, reads };
};

describe("findBlockAtTop", () => {
  it.each<[string, [number, number][], number, unknown, { index: number; offset: number } | null]>([
    ["no blocks", [], 0, 0, null],
    [
      "the edge inside the first block",
      [
        [0, 100],
        [100, 200],
      ],
      40,
      0,
      { index: 0, offset: 40 },
    ],
    [
      "the edge inside a later block, hint behind",
      [
        [0, 100],
        [100, 200],
        [200, 300],
      ],
      250,
      0,
      { index: 2, offset: 50 },
    ],
    [
      "the hint ahead of the block",
      [
        [0, 100],
        [100, 200],
        [200, 300],
      ],
      150,
      2,
      { index: 1, offset: 50 },
    ],
    [
      "a gap after a block takes the next one",
      [
        [0, 100],
        [120, 200],
      ],
      110,
      0,
      { index: 1, offset: 0 },
    ],
    [
      "the edge on a block's top",
      [
        [0, 100],
        [120, 200],
      ],
      120,
      0,
      { index: 1, offset: 0 },
    ],
    [
      "nested blocks give the innermost",
      [
        [0, 300],
        [0, 100],
        [120, 300],
      ],
      50,
      0,
      { index: 1, offset: 50 },
    ],
    [
      "a nested child ending in its parent",
      [
        [0, 300],
        [0, 100],
        [120, 300],
      ],
      110,
      0,
      { index: 2, offset: 0 },
    ],
    [
      "the first block below the edge",
      [
        [50, 100],
        [100, 200],
      ],
      10,
      1,
      { index: 0, offset: 0 },
    ],
    [
      "past the last block",
      [
        [0, 100],
        [100, 180],
      ],
      500,
      0,
      { index: 1, offset: 79 },
    ],
    [
      "an offset capped below the height",
      [
        [0, 100],
        [100, 200],
      ],
      99.5,
      0,
      { index: 0, offset: 99 },
    ],
    [
      "a hint that is no number",
      [
        [0, 100],
        [100, 200],
      ],
      150,
      "x",
      { index: 1, offset: 50 },
    ],
    [
      "a hint beyond the list",
      [
        [0, 100],
        [100, 200],
      ],
      50,
      99,
      { index: 0, offset: 50 },
    ],
    [
      "a hint below the list",
      [
        [0, 100],
        [100, 200],
      ],
      150,
      -4,
      { index: 1, offset: 50 },
    ],
  ])("%s", (_, rects, y, hint, expected) => {
    const { count, rectOf } = blocks(...rects);
    expect(findBlockAtTop(count, rectOf, y, hint)).toEqual(expected);
  });

  it.each([
    ["the edge in the hinted block", 5000, 3],
    ["the edge two blocks on", 5002, 5],
    ["the edge two blocks back", 4998, 5],
    ["a jump to the end", 9990, 40],
    ["a jump to the start", 3, 40],
  ])("reads few rectangles: %s", (_, edgeBlock, most) => {
    // 10,000 blocks of 20 px; the hint at block 5000.
    const rects = Array.from({ length: 10000 }, (_, i): [number, number] => [i * 20, i * 20 + 20]);
    const { count, rectOf, reads } = blocks(...rects);
    expect(findBlockAtTop(count, rectOf, edgeBlock * 20 + 10, 5000)).toEqual({
      index: edgeBlock,
      offset: 10,
    });
    expect(new Set(reads).size).toBeLessThanOrEqual(most);
  });

  it("finds what a block-by-block walk finds, from any hint", () => {
    // Nested blocks (equal tops), gaps and a block below the edge, at every edge and hint.
    const rects: [number, number][] = [
      [10, 300],
      [10, 100],
      [120, 300],
      [120, 200],
      [220, 300],
      [330, 400],
      [400, 480],
      [520, 600],
    ];
    const walk = (y: number) => {
      let i = 0;
      while (i + 1 < rects.length && (rects[i + 1]?.[0] ?? 0) <= y) i += 1;
      return i;
    };
    for (let y = 0; y <= 650; y += 5) {
      for (let hint = 0; hint < rects.length; hint += 1) {
        const { count, rectOf } = blocks(...rects);
        const i = walk(y);
        const [top, bottom] = rects[i] ?? [0, 0];
        const expected =
          top > y
            ? { index: i, offset: 0 }
            : bottom > y
              ? { index: i, offset: Math.min(y - top, bottom - top - 1) }
              : i + 1 < rects.length
                ? { index: i + 1, offset: 0 }
                : { index: i, offset: Math.max(bottom - top - 1, 0) };
        expect(findBlockAtTop(count, rectOf, y, hint), `y ${y}, hint ${hint}`).toEqual(expected);
      }
    }
  });
});

describe("findBlockForLine", () => {
  const sorted = [3, 5, 5, 9];
  it.each<[unknown, { index: number; exact: boolean } | null]>([
    [2, null],
    [3, { index: 0, exact: true }],
    [4, { index: 0, exact: false }],
    [5, { index: 2, exact: true }],
    [8, { index: 2, exact: false }],
    [9, { index: 3, exact: true }],
    [400, { index: 3, exact: false }],
    [Number.NaN, null],
    ["5", null],
  ])("line %s", (line, expected) => {
    expect(findBlockForLine(sorted, line)).toEqual(expected);
  });

  it("finds nothing in an empty list", () => {
    expect(findBlockForLine([], 0)).toBeNull();
  });
});

describe("scaleOffset", () => {
  it.each<[string, unknown, unknown, unknown, number]>([
    ["no offset", 0, 100, 50, 0],
    ["a negative offset", -5, 100, 50, 0],
    ["an offset that is no number", Number.NaN, 100, 50, 0],
    ["an offset that still fits", 30, 100, 50, 30],
    ["an offset beyond the new height, scaled", 80, 100, 50, 40],
    ["a scaled offset capped below the height", 99.9, 100, 50, 49],
    ["no old height", 80, 0, 50, 49],
    ["an old height that is no number", 80, Number.NaN, 50, 49],
    ["a new height of 0", 10, 100, 0, 0],
    ["a new height that is no number", 10, 100, Number.NaN, 0],
  ])("%s", (_, offset, oldHeight, newHeight, expected) => {
    expect(scaleOffset(offset, oldHeight, newHeight)).toBe(expected);
  });
});

describe("captureScrollPosition", () => {
  // Blocks of 100 px stacked from the top of the content; line i*10 each.
  const lookup = (scrollTop: number, count = 50): BlockLookup => ({
    count,
    hint: 0,
    rectOf: (i) => ({ top: 40 + i * 100 - scrollTop, bottom: 40 + (i + 1) * 100 - scrollTop }),
    lineOf: (i) => i * 10,
    endLineOf: (i) => (i === 7 ? null : i * 10 + 4),
  });
  const source = (scrollTop: number, scrollHeight = 5000, clientHeight = 800) => ({
    scrollTop,
    scrollHeight,
    clientHeight,
    top: 40,
  });

  it.each<[string, number, number, number, Partial<ScrollPosition>]>([
    ["a document shorter than the window", 0, 600, 800, { ratio: 0, atTop: true }],
    ["at the top", 0, 5000, 800, { ratio: 0, atTop: true }],
    ["within the 32 px tail band", 4370, 5000, 600, { ratio: 4370 / 4400, atTop: false, atTail: true }],
    ["just above the tail band", 4367, 5000, 600, { ratio: 4367 / 4400, atTop: false }],
    ["within 5% of a tall window", 3950, 5000, 1000, { ratio: 3950 / 4000, atTop: false, atTail: true }],
  ])("%s", (_, scrollTop, scrollHeight, clientHeight, expected) => {
    expect(
      captureScrollPosition(source(scrollTop, scrollHeight, clientHeight), lookup(scrollTop, 0)),
    ).toEqual(pos(expected));
  });

  it("anchors the block at the top edge and moves the hint to it", () => {
    const index = lookup(1234);
    expect(captureScrollPosition(source(1234), index)).toEqual({
      ratio: 1234 / 4200,
      line: 120,
      endLine: 124,
      offset: 34,
      blockH: 100,
      atTop: false,
      atTail: false,
    });
    expect(index.hint).toBe(12);
    expect(captureScrollPosition(source(734), lookup(734)).endLine).toBeNull();
  });

  it("keeps the ratio alone when there are no blocks", () => {
    expect(captureScrollPosition(source(2100), lookup(2100, 0))).toEqual(pos({ ratio: 0.5, atTop: false }));
  });
});

describe("restoreTarget", () => {
  const middle = pos({ ratio: 0.5, line: 40, endLine: 44, offset: 30, blockH: 100, atTop: false });
  const anchor = (blockTopOffset: number, exact = true, blockHeight = 100) => ({
    exact,
    blockTopOffset,
    blockHeight,
  });
  // Maximum offset 4000, window 500: three screens are 1500 px either side of 2000.
  it.each<[string, ScrollPosition, ReturnType<typeof anchor> | null, boolean, number, boolean]>([
    ["at the tail", pos({ ratio: 0.2, atTail: true, atTop: false, line: 3 }), anchor(10), true, 4000, false],
    ["at the top", pos({ ratio: 0.7, line: 3 }), anchor(10), true, 0, false],
    ["without an anchor line", pos({ ratio: 0.25, atTop: false }), anchor(10), true, 1000, false],
    ["without a block for the line", middle, null, true, 2000, false],
    ["an exact anchor of the same file, far from the ratio", middle, anchor(3800), true, 3830, true],
    ["an exact anchor of another render, far from the ratio", middle, anchor(3800), false, 2000, false],
    ["an exact anchor of another render, near the ratio", middle, anchor(3400), false, 3430, true],
    ["an inexact anchor lands on its block's top", middle, anchor(2100, false), true, 2100, true],
    ["an inexact anchor far from the ratio", middle, anchor(3600, false), true, 2000, false],
    ["an offset scaled into a shorter block", middle, anchor(1000, true, 20), true, 1006, true],
    ["an anchor that is no number", middle, anchor(Number.NaN), true, 2000, false],
  ])("%s", (_, position, found, sameFile, target, anchored) => {
    expect(restoreTarget(position, 4000, 500, found, sameFile)).toEqual({ target, anchored });
  });
});
