import { describe, expect, it, vi } from "vitest";
import {
  collectHeadings,
  currentHeadingIn,
  currentHeadingIndex,
  hasOutline,
  keepInView,
  MAX_OUTLINE_HEADINGS,
  outlineIndent,
} from "./outline";

function placed(top: number, height = 20): HTMLElement {
  const element = document.createElement("div");
  element.getBoundingClientRect = () => ({ top, height, bottom: top + height }) as DOMRect;
  return element;
}

describe("the current heading", () => {
  // The scroller's top edge is at 100, so the reading line is at 108.
  it.each([
    ["a heading exactly 8 px below the top", [40, 108, 300], 1],
    ["one pixel further down it is not yet current", [40, 109, 300], 0],
    ["every heading above the line: the last", [-500, -200, 50], 2],
    ["every heading below the line: the first", [200, 400], 0],
    ["no headings", [], -1],
  ])("%s", (_, tops, expected) => {
    const scroller = placed(100, 600);
    expect(
      currentHeadingIn(
        scroller,
        tops.map((top) => placed(top)),
      ),
    ).toBe(expected);
  });

  it("reads no heading past the first one below the line", () => {
    const topOf = vi.fn((index: number) => index * 100);
    expect(currentHeadingIndex(500, topOf, 250)).toBe(2);
    expect(topOf).toHaveBeenCalledTimes(4);
  });
});

describe("collectHeadings", () => {
  it("lists levels and texts in document order, at most 500", () => {
    const body = document.createElement("div");
    body.innerHTML =
      "<h2>Intro <code>x</code></h2><p>text</p><h1>Top</h1><blockquote><h6>Deep</h6></blockquote>" +
      "<h3>n</h3>".repeat(MAX_OUTLINE_HEADINGS);
    const { entries, elements } = collectHeadings(body);
    expect(entries.slice(0, 3)).toEqual([
      { level: 2, text: "Intro x" },
      { level: 1, text: "Top" },
      { level: 6, text: "Deep" },
    ]);
    expect(entries).toHaveLength(MAX_OUTLINE_HEADINGS);
    expect(elements[2]?.localName).toBe("h6");
  });

  it("names a formula in a heading by its TeX source, typeset or not", () => {
    const body = document.createElement("div");
    body.innerHTML =
      '<h2>Cost <span class="lumvar-math" data-math-state="drawn"><span class="katex"><span class="katex-mathml">' +
      '<math><semantics><mi>n</mi><annotation encoding="application/x-tex">O(n)</annotation></semantics></math></span>' +
      '<span class="katex-html" aria-hidden="true">O(n)</span></span></span> bound</h2>' +
      '<h2>Then <span class="lumvar-math">x^2</span></h2>' +
      '<h2>Broken <span class="lumvar-math" data-math-state="error"><code class="lumvar-math-source">\\frac{</code>' +
      '<span class="lumvar-math-error">KaTeX parse error</span></span></h2>';
    expect(collectHeadings(body).entries.map((entry) => entry.text)).toEqual([
      "Cost O(n) bound",
      "Then x^2",
      "Broken \\frac{",
    ]);
  });

  it.each([
    ["", false],
    ["<h1>One</h1><p>h2 in text</p>", false],
    ["<h1>One</h1><h4>Two</h4>", true],
  ])("%j has an outline: %s", (html, expected) => {
    const body = document.createElement("div");
    body.innerHTML = html;
    expect(hasOutline(collectHeadings(body))).toBe(expected);
  });

  it("indents 8 px plus 12 px per level below the first", () => {
    expect([1, 2, 6].map(outlineIndent)).toEqual([8, 20, 68]);
  });
});

describe("keepInView", () => {
  // A panel 200 px tall at the top of the window, scrolled by `scroll`;
  // items sit at `offset` within its content.
  function panelAt(scroll: number) {
    const panel = document.createElement("div");
    panel.getBoundingClientRect = () => ({ top: 0, height: 200 }) as DOMRect;
    Object.defineProperty(panel, "clientHeight", { value: 200 });
    let top = scroll;
    Object.defineProperty(panel, "scrollTop", { get: () => top, set: (v: number) => (top = v) });
    const item = (offset: number) => {
      const element = document.createElement("div");
      element.getBoundingClientRect = () => ({ top: offset - top, height: 24 }) as DOMRect;
      return element;
    };
    return { panel, item, scrolled: () => top };
  }

  it.each([
    ["above the visible area: its top", 300, 120, 120],
    ["below it: its bottom just visible", 0, 400, 224],
    ["already visible: no change", 100, 150, 100],
  ])("an entry %s", (_, scroll, offset, expected) => {
    const { panel, item, scrolled } = panelAt(scroll);
    keepInView(panel, item(offset));
    expect(scrolled()).toBe(expected);
  });
});
