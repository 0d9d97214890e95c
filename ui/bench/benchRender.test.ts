import { describe, expect, it } from "vitest";
import { buildBenchDocument, buildMathBenchDocument, measureMath, measureRender } from "./benchRender";
import { REGISTERED_LANGUAGES } from "../document/markdown/highlight";
import { renderMarkdownFragment } from "../document/markdown/pipeline";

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

describe("buildMathBenchDocument", () => {
  it("spreads the formulas asked for through the benchmark document, and the benchmark typesets them all", async () => {
    const text = buildMathBenchDocument(30, 4, buildBenchDocument(40_000, 4));
    expect(text.startsWith("# Benchmark document")).toBe(true);
    const placed = document.createElement("div");
    placed.append(renderMarkdownFragment(text));
    expect(placed.querySelectorAll("span.lumvar-math[data-math-style='inline']")).toHaveLength(30);
    expect(placed.querySelectorAll("div.lumvar-math")).toHaveLength(4);

    const plain = buildBenchDocument(5_000, 1);
    const body = document.createElement("div");
    const timings = await measureMath(body, 1, plain, `${plain}\nCost $x^2$ and\n\n$$\n\\frac{1}{2}\n$$\n`);
    expect(timings.formulas).toBe(2);
    expect(body.querySelectorAll(".lumvar-math[data-math-state='drawn']")).toHaveLength(2);
    expect(timings.typesetMs[0]).toBeGreaterThan(0);
  }, 60_000);
});
