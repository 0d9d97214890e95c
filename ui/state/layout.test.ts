import { describe, expect, it } from "vitest";
import { clampPaneRatio, clampSidebarWidth } from "./layout";

describe("layout limits", () => {
  it.each([
    ["within limits", 250, 1600, 250],
    ["below the minimum", 100, 1600, 180],
    ["above 480 px", 600, 1600, 480],
    ["above 40 % of a narrow window", 400, 800, 320],
    ["40 % rounded down", 400, 801, 320],
    ["40 % of the window below 180: the upper limit wins", 300, 400, 160],
    ["not a number", Number.NaN, 1600, 300],
  ])("sidebar width: %s", (_name, width, windowWidth, expected) => {
    expect(clampSidebarWidth(width, windowWidth)).toBe(expected);
  });

  it.each([
    [0.5, 0.5],
    [0.1, 0.2],
    [0.95, 0.8],
    [-1, 0.2],
    [Number.POSITIVE_INFINITY, 0.5],
    [Number.NaN, 0.5],
  ])("pane ratio %d → %d", (ratio, expected) => {
    expect(clampPaneRatio(ratio)).toBe(expected);
  });
});
