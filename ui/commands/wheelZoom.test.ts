import { describe, expect, it } from "vitest";
import { wheelPixels, wheelSteps } from "./wheelZoom";

describe("Ctrl+wheel zoom steps", () => {
  it.each([
    ["one mouse notch down", 53, { steps: 1, rest: 3 }],
    ["one mouse notch up", -53, { steps: -1, rest: -3 }],
    ["a touchpad's small delta waits", 12, { steps: 0, rest: 12 }],
    ["exactly one step", 50, { steps: 1, rest: 0 }],
    ["three steps at once", 160, { steps: 3, rest: 10 }],
    ["nothing", 0, { steps: 0, rest: 0 }],
  ])("%s", (_, travel, expected) => {
    const { steps, rest } = wheelSteps(travel);
    expect({ steps, rest: Math.round(rest) }).toEqual(expected);
  });

  it.each([
    [3, 0, 3],
    [3, 1, 48],
    [-1, 2, -400],
  ])("a delta of %d in mode %d is %d px", (delta, mode, px) => {
    expect(wheelPixels(delta, mode)).toBe(px);
  });
});
