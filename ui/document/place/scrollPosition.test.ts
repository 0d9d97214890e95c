// Carrying a place across edits, and reading places stored or given as a ratio.
import { describe, expect, it } from "vitest";
import {
  defaultScrollPosition,
  parseScrollPosition,
  remapLine,
  remapPosition,
  scrollPositionFromRatio,
  type ScrollPosition,
} from "./scrollPosition";

const pos = (fields: Partial<ScrollPosition>): ScrollPosition => ({ ...defaultScrollPosition(), ...fields });
const lines = (count: number, from = 0) => Array.from({ length: count }, (_, i) => `line ${from + i}`);
const text = (...parts: string[][]) => parts.flat().join("\n");

describe("remapLine", () => {
  const doc = lines(40);
  const old = text(doc);
  it.each<[string, string, unknown, number | null]>([
    ["identical texts", old, 17, 17],
    ["10 lines inserted above", text(doc.slice(0, 5), lines(10, 100), doc.slice(5)), 17, 27],
    ["3 lines deleted above", text(doc.slice(0, 5), doc.slice(8)), 17, 14],
    ["an edit inside the anchor block", text(doc.slice(0, 17), ["changed"], doc.slice(18)), 17, null],
    ["the line after the edit", text(doc.slice(0, 17), ["changed"], doc.slice(18)), 18, 18],
    ["lines appended at the end", text(doc, lines(50, 40)), 39, 39],
    ["lines inserted above the first", text(lines(3, 100), doc), 0, 3],
    ["a negative line", text(doc, ["x"]), -1, null],
    ["a line that is no number", text(doc, ["x"]), Number.NaN, null],
  ])("%s", (_, newText, line, expected) => {
    expect(remapLine(old, newText, line)).toBe(expected);
  });

  it("counts CRLF lines like LF lines, and a text converted to CRLF has no common lines", () => {
    const crlf = doc.join("\r\n");
    expect(remapLine(crlf, [...lines(10, 100), ...doc].join("\r\n"), 17)).toBe(27);
    expect(
      remapLine(crlf, [...doc.slice(0, 20), "new"].join("\r\n") + "\r\n" + doc.slice(20).join("\r\n"), 30),
    ).toBe(31);
    expect(remapLine(old, crlf, 17)).toBeNull();
  });

  it("does not count the common ends twice when the text only grew", () => {
    // "a a a" → "a a a a": the common prefix takes all three old lines, so no
    // trailing lines are left to match and every old line stays.
    expect([0, 1, 2].map((line) => remapLine("a\na\na", "a\na\na\na", line))).toEqual([0, 1, 2]);
  });
});

describe("remapPosition", () => {
  it("moves line and endLine together, and drops both inside the edit", () => {
    const before = text(lines(20));
    const start = pos({ ratio: 0.5, line: 10, endLine: 13, offset: 4, blockH: 30, atTop: false });
    expect(remapPosition(start, before, text(lines(2, 90), lines(20)))).toEqual({
      ...start,
      line: 12,
      endLine: 15,
    });
    expect(remapPosition(start, before, text(lines(10), ["x"], lines(9, 11)))).toEqual({
      ...start,
      line: null,
      endLine: null,
    });
    expect(
      remapPosition({ ...start, endLine: null }, before, text(lines(2, 90), lines(20))).endLine,
    ).toBeNull();
  });
});

describe("parseScrollPosition", () => {
  const anchor = pos({ ratio: 0.4, line: 12, endLine: 15, offset: 7.5, blockH: 40, atTop: false });
  it.each<[string, unknown, ScrollPosition | null]>([
    ["null", null, null],
    ["a number", 0.5, null],
    ["a string", '{"ratio":0.5}', null],
    ["a list", [0.5], null],
    ["an empty record", {}, pos({ atTop: false })],
    ["a whole record", { ...anchor }, anchor],
    [
      "out-of-range and odd values",
      { ratio: 3, line: 4.9, endLine: -1, offset: -3, blockH: "40", atTop: 1, atTail: true },
      pos({ ratio: 1, line: 4, endLine: null, offset: 0, blockH: 0, atTop: false, atTail: true }),
    ],
    ["numbers written as strings", { ratio: "0.5", line: "3", offset: "9" }, pos({ atTop: false })],
    [
      "NaN everywhere",
      { ratio: NaN, line: NaN, endLine: NaN, offset: NaN, blockH: NaN },
      pos({ atTop: false }),
    ],
    ["a negative ratio", { ratio: -0.5, atTop: true }, pos({ ratio: 0, atTop: true })],
    ['atTop: "true"', { ratio: 0.3, atTop: "true", atTail: "true" }, pos({ ratio: 0.3, atTop: false })],
    ["an infinite line", { ratio: 0.2, line: Number.POSITIVE_INFINITY }, pos({ ratio: 0.2, atTop: false })],
  ])("%s", (_, value, expected) => {
    expect(parseScrollPosition(value)).toEqual(expected);
  });
});

describe("scrollPositionFromRatio", () => {
  it.each<[unknown, ScrollPosition]>([
    [0.5, pos({ ratio: 0.5, atTop: false })],
    [0, pos({ ratio: 0, atTop: true })],
    [1.7, pos({ ratio: 1, atTop: false })],
    [-2, pos({ ratio: 0, atTop: true })],
    [Number.NaN, pos({ ratio: 0, atTop: true })],
    [Number.POSITIVE_INFINITY, pos({ ratio: 0, atTop: true })],
    ["0.5", pos({ ratio: 0, atTop: true })],
  ])("%s", (value, expected) => {
    expect(scrollPositionFromRatio(value)).toEqual(expected);
  });
});
