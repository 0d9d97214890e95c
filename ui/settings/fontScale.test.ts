import { describe, expect, it } from "vitest";
import { applyFontScale, snapFontScale, stepFontScale } from "./fontScale";

describe("snapFontScale", () => {
  it.each([
    [1.3, 1.25],
    [1, 1],
    [0.1, 0.8],
    [9, 2],
    [1.05, 1], // a tie goes to the lower step
    [0.85, 0.8],
    [1.625, 1.5],
    [-3, 0.8],
    [Number.NaN, 1],
    [Number.POSITIVE_INFINITY, 1],
    ["1.5", 1],
    [null, 1],
    [undefined, 1],
  ])("%s snaps to %s", (value, expected) => {
    expect(snapFontScale(value)).toBe(expected);
  });
});

describe("stepFontScale", () => {
  it.each([
    [1, 1, 1.1],
    [1, -1, 0.9],
    [1.1, 1, 1.25],
    [2, 1, 2],
    [0.8, -1, 0.8],
    [1.3, 1, 1.5], // snapped to 1.25 first
    [1.3, -1, 1.1],
    [Number.NaN, 1, 1.1],
    [1, 20, 2],
  ])("%s by %s gives %s", (value, steps, expected) => {
    expect(stepFontScale(value, steps)).toBe(expected);
  });
});

describe("applyFontScale", () => {
  it("sets the body scale variable on the page root to the snapped value", () => {
    applyFontScale(1.3);
    expect(document.documentElement.style.getPropertyValue("--lumvar-body-font-scale")).toBe("1.25");
    applyFontScale("big");
    expect(document.documentElement.style.getPropertyValue("--lumvar-body-font-scale")).toBe("1");
  });
});
