import { describe, expect, it } from "vitest";
import { buildBenchDocument, measureRender } from "./benchRender";
import { REGISTERED_LANGUAGES } from "../document/highlight";

describe("buildBenchDocument", () => {
  it("builds the same realistic megabyte every time", () => {
    const text = buildBenchDocument();
    expect(buildBenchDocument()).toBe(text);
    expect(text.length).toBeGreaterThan(950_000);
    expect(text.length).toBeLessThan(1_050_000);
    const fences = Array.from(text.matchAll(/^```(\S+)$/gm), (m) => m[1]);
    expect(fences).toHaveLength(200);
    expect(new Set(fences)).toEqual(new Set(REGISTERED_LANGUAGES));
  });

  // A whole render cycle of a real document in jsdom: seconds on a busy machine.
  it("gives timings the page benchmark can print", { timeout: 60_000 }, () => {
    const body = document.createElement("div");
    const timings = measureRender(body, buildBenchDocument(15_000, 4), 1);
    expect(body.querySelectorAll("pre > code[class^='language-']")).toHaveLength(4);
    expect(body.querySelectorAll("table").length).toBeGreaterThan(0);
    expect(body.querySelectorAll("input.task-list-item-checkbox").length).toBeGreaterThan(1);
    expect(body.querySelectorAll(".lumvar-filelink").length).toBeGreaterThan(0);
    expect(timings.ratio).toBeCloseTo(timings.cycleMs / timings.bareMs);
    expect(Object.keys(timings.phases)).toEqual([
      "markdown + highlight",
      "sanitise",
      "image policy",
      "file links",
      "insert",
      "copy buttons",
      "style",
      "layout",
    ]);
  });
});
