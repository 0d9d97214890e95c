import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { findBlockAtTop, remapLine, type BlockRect } from "./scrollPosition";

// Texts built from a few short lines, so that repeated and empty lines (the
// cases where matching an edit is ambiguous) come up often.
const lines = fc.array(fc.constantFrom("", "a", "b", "# h"), { maxLength: 10 });
const text = lines.map((l) => l.join("\n"));

describe("remapLine", () => {
  it("keeps the text of a line it carries, in order, and leaves an unchanged text alone", () => {
    fc.assert(
      fc.property(text, text, (oldText, newText) => {
        const before = oldText.split("\n");
        const after = newText.split("\n");
        const mapped = before.map((_, line) => remapLine(oldText, newText, line));
        mapped.forEach((to, line) => {
          if (to === null) return;
          expect(after[to]).toBe(before[line]);
        });
        // Two lines carried across never swap places.
        const kept = mapped.filter((to): to is number => to !== null);
        expect(kept).toEqual([...kept].sort((a, b) => a - b));
        expect(new Set(kept).size).toBe(kept.length);
        expect(before.map((_, line) => remapLine(oldText, oldText, line))).toEqual(before.map((_, l) => l));
      }),
      { numRuns: 1000 },
    );
  });

  it("keeps every line but the last where a file only grew at its end, as a log does", () => {
    fc.assert(
      fc.property(text, lines, (oldText, more) => {
        const newText = [oldText, ...more].join("\n");
        const last = oldText.split("\n").length - 1;
        for (let line = 0; line < last; line += 1) expect(remapLine(oldText, newText, line)).toBe(line);
      }),
    );
  });

  it("carries a line past an edit elsewhere by the change in line count", () => {
    fc.assert(
      fc.property(lines, lines, lines, lines, (head, removed, inserted, tail) => {
        // Distinct marker lines around the edit make the expected place unambiguous.
        const oldText = [...head, "<<", ...removed, ">>", ...tail].join("\n");
        const newText = [...head, "<<", ...inserted, ">>", ...tail].join("\n");
        expect(remapLine(oldText, newText, head.length)).toBe(head.length);
        const closing = head.length + 1 + removed.length;
        expect(remapLine(oldText, newText, closing)).toBe(closing + inserted.length - removed.length);
      }),
    );
  });
});

// Blocks in document order: tops never decrease, and a block may sit inside
// the one before it (a list item in its list).
const blocks = fc
  .array(fc.record({ gap: fc.nat(40), height: fc.integer({ min: 1, max: 120 }), nested: fc.boolean() }), {
    minLength: 1,
    maxLength: 60,
  })
  .map((specs) => {
    const rects: BlockRect[] = [];
    let top = 0;
    for (const { gap, height, nested } of specs) {
      const parent = rects[rects.length - 1];
      top += gap;
      const bottom =
        nested && parent ? Math.min(top + height, Math.max(parent.bottom, top + 1)) : top + height;
      rects.push({ top, bottom });
    }
    return rects;
  });

/** The block at the edge, looked up one block at a time. */
function byScan(rects: readonly BlockRect[], y: number): { index: number; offset: number } {
  let i = 0;
  rects.forEach((r, k) => {
    if (r.top <= y) i = k;
  });
  const rect = rects[i] as BlockRect;
  const height = rect.bottom - rect.top;
  if (rect.top > y) return { index: i, offset: 0 };
  if (rect.bottom > y) return { index: i, offset: Math.min(y - rect.top, height - 1) };
  if (i + 1 < rects.length) return { index: i + 1, offset: 0 };
  return { index: i, offset: Math.max(height - 1, 0) };
}

describe("findBlockAtTop", () => {
  it("finds what a scan of every block finds, from any hint, reading few blocks", () => {
    const hint = fc.oneof(fc.integer({ min: -5, max: 70 }), fc.constantFrom(Number.NaN, Infinity, null, "3"));
    // The edge mostly on or beside a block's top, where the ties are.
    const edge = fc.tuple(
      fc.nat(),
      fc.integer({ min: -2, max: 2 }),
      fc.integer({ min: -50, max: 4000 }),
      fc.boolean(),
    );
    fc.assert(
      fc.property(blocks, edge, hint, (rects, [pick, near, anywhere, onTop], start) => {
        const y = onTop ? (rects[pick % rects.length] as BlockRect).top + near : anywhere;
        let reads = 0;
        const rectOf = (i: number) => {
          reads += 1;
          expect(i).toBeGreaterThanOrEqual(0);
          expect(i).toBeLessThan(rects.length);
          return rects[i] as BlockRect;
        };
        expect(findBlockAtTop(rects.length, rectOf, y, start)).toEqual(byScan(rects, y));
        // Galloping then halving: a handful of reads per doubling of the index.
        expect(reads).toBeLessThanOrEqual(4 * Math.ceil(Math.log2(rects.length + 1)) + 4);
      }),
      { numRuns: 1000 },
    );
  });
});
