import { describe, expect, it } from "vitest";
import { clampMenuPosition } from "./contextMenuPosition";

describe("clampMenuPosition", () => {
  const win = { width: 800, height: 600 };
  const menu = { width: 200, height: 150 };
  it.each([
    ["fits where asked", { x: 100, y: 100 }, { x: 100, y: 100 }],
    ["too far right", { x: 700, y: 100 }, { x: 596, y: 100 }],
    ["too low", { x: 100, y: 590 }, { x: 100, y: 446 }],
    ["past the corner", { x: 799, y: 599 }, { x: 596, y: 446 }],
    ["at the very edge", { x: 0, y: 0 }, { x: 4, y: 4 }],
    ["negative", { x: -30, y: -30 }, { x: 4, y: 4 }],
  ])("%s", (_name, at, expected) => {
    expect(clampMenuPosition(at, menu, win)).toEqual(expected);
  });

  it("keeps the top-left corner of a menu larger than the window inside it", () => {
    expect(clampMenuPosition({ x: 50, y: 50 }, { width: 900, height: 700 }, win)).toEqual({ x: 4, y: 4 });
  });
});
