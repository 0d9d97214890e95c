import { describe, expect, it } from "vitest";
import {
  fitScale,
  naturalSize,
  openingScroll,
  scaleLabel,
  scrollKeepingCentre,
  wheelScale,
  zoomedIn,
  zoomedOut,
} from "./lightboxScale";

describe("lightbox scale", () => {
  it("steps by 1.25 from 1 up to the ceiling of 8", () => {
    const steps: number[] = [];
    let scale = 1;
    for (let i = 0; i < 10; i++) steps.push((scale = zoomedIn(scale)));
    expect(steps[6]).toBeCloseTo(4.76837158203125, 12);
    expect(scaleLabel(steps[6] ?? 0)).toBe("477%");
    expect(steps[7]).toBeCloseTo(5.96, 2);
    expect(steps[8]).toBeCloseTo(7.45, 2);
    expect(steps[9]).toBe(8);
    expect(zoomedIn(8)).toBe(8);
  });

  it("steps down to the floor of 0.25 and no further", () => {
    const steps: number[] = [];
    let scale = 1;
    for (let i = 0; i < 8; i++) steps.push((scale = zoomedOut(scale)));
    expect(steps.map(scaleLabel)).toEqual(["80%", "64%", "51%", "41%", "33%", "26%", "25%", "25%"]);
  });

  it.each([
    ["a wheel notch up enlarges", 1, -100, Math.E],
    ["a wheel notch down shrinks", 1, 100, 1 / Math.E],
    ["no movement keeps the scale", 2, 0, 2],
    ["a long spin stops at the ceiling", 4, -1000, 8],
    ["and at the floor", 0.5, 1000, 0.25],
  ])("Ctrl+wheel: %s", (_, scale, delta, expected) => {
    expect(wheelScale(scale, delta)).toBeCloseTo(expected, 10);
  });

  it("fits a large diagram into the viewport less the stage's padding, in its limiting dimension", () => {
    const viewport = { width: 1000, height: 700 };
    const wide = fitScale(viewport, { width: 3808, height: 1000 });
    expect(wide).toBeCloseTo((1000 - 48) / 3808, 12);
    expect(3808 * wide + 48).toBeCloseTo(1000, 9);
    expect(1000 * wide + 48).toBeLessThan(700);
    const tall = fitScale(viewport, { width: 800, height: 2000 });
    expect(2000 * tall + 48).toBeCloseTo(700, 9);
  });

  it("enlarges a tiny diagram to fit, up to 8", () => {
    expect(fitScale({ width: 1000, height: 700 }, { width: 200, height: 100 })).toBeCloseTo(4.76, 10);
    expect(fitScale({ width: 1000, height: 700 }, { width: 20, height: 10 })).toBe(8);
    // A viewport too small for the margins still gives a usable scale.
    expect(fitScale({ width: 30, height: 30 }, { width: 200, height: 100 })).toBe(0.25);
  });

  it("takes the natural size from the view box, else from the measure, else 300 × 150", () => {
    expect(naturalSize({ width: 640, height: 480 }, { width: 10, height: 10 })).toEqual({
      width: 640,
      height: 480,
    });
    expect(naturalSize({ width: 0, height: 480 }, { width: 120, height: 90 })).toEqual({
      width: 120,
      height: 90,
    });
    expect(naturalSize(null, { width: 0, height: 90 })).toEqual({ width: 300, height: 90 });
    expect(naturalSize(null, { width: 0, height: 0 })).toEqual({ width: 300, height: 150 });
  });

  it("keeps the diagram point at the viewport's centre in place across a change of scale", () => {
    const viewport = { width: 800, height: 600 };
    const before = { left: 300, top: 100 };
    const after = scrollKeepingCentre(before, viewport, 2, 4);
    // The centre showed point ((300+400)/2, (100+300)/2) = (350, 200); at scale 4 it is at (1400, 800).
    expect(after).toEqual({ left: 1400 - 400, top: 800 - 300 });
    expect(scrollKeepingCentre(after, viewport, 4, 2)).toEqual(before);
  });

  it("opens at the top, centred sideways only when the diagram is wider than the viewport", () => {
    expect(openingScroll({ width: 2000, height: 400 }, { width: 1000, height: 700 })).toEqual({
      left: 500,
      top: 0,
    });
    expect(openingScroll({ width: 400, height: 4000 }, { width: 1000, height: 700 })).toEqual({
      left: 0,
      top: 0,
    });
  });
});
