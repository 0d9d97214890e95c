import { describe, expect, it } from "vitest";
import gfm from "./fixtures/gfm-examples.json";
import { renderMarkdown } from "./pipeline";

/**
 * Every example of the GitHub Flavored Markdown reference on which this viewer
 * gives other HTML, grouped by why. Each difference is a choice: the sanitiser's,
 * the engine's, or one of the viewer's own rules.
 */
const INTENDED: Record<string, number[]> = {
  "A document whose first line is three dashes, with a closing line further on, opens with front matter.": [
    66,
  ],
  "Fences naming a language that the highlighter knows are highlighted.": [112, 113],
  "The sanitiser drops elements it does not know (custom and made-up tags) and keeps their text.": [
    120, 133, 170, 501, 533, 545, 633, 634, 635, 637,
  ],
  "The sanitiser drops attributes it does not know.": [139, 636],
  "The tag filter shows script tags and an unclosed style tag as text, as GitHub itself renders them.": [
    140, 142, 147,
  ],
  "The sanitiser drops comments; the parser reads processing instructions, declarations and CDATA as comments.":
    [146, 148, 149, 151, 152, 289, 290, 645, 646, 647, 648, 649],
  "The sanitiser trims attribute values (a link title that starts and ends with a line break).": [165],
  "The engine writes an empty block quote without a line break inside: white space only.": [187, 218, 219],
  "The engine aligns table cells with a style attribute instead of align.": [199],
  "Task lists carry their classes, and the read-only checkbox its own.": [280, 281],
  "The engine follows CommonMark 0.31, which keeps strong emphasis nested where the GFM reference (0.29) merges it; it looks the same.":
    [399, 427, 435, 436, 437, 474, 475, 476, 478],
  "The engine marks strikethrough with s, GitHub with del; both are struck through.": [492],
  "The sanitiser drops link targets whose scheme it does not trust (irc:, made-up schemes).": [
    605, 607, 608, 610,
  ],
  "An address written with its scheme becomes a link anywhere in text, as GitHub's autolink extension makes it.":
    [611, 617, 620],
  "Bare www addresses and e-mail addresses stay text.": [622, 623, 624, 625, 626, 627, 628, 630, 631, 632],
};

/**
 * The DOM of an HTML fragment as text, without the markup this viewer adds on
 * purpose: source-line stamps, heading ids and heading tabindex. Attributes are
 * sorted so that their order does not count. Both sides go through the same
 * HTML parser, so `<br />` and `<br>` compare equal.
 */
function normalise(html: string): string {
  const template = document.createElement("template");
  template.innerHTML = html;
  for (const element of template.content.querySelectorAll("*")) {
    element.removeAttribute("data-source-line");
    element.removeAttribute("data-source-line-end");
    if (/^H[1-6]$/.test(element.tagName)) {
      element.removeAttribute("id");
      element.removeAttribute("tabindex");
    }
    const attributes = Array.from(
      element.attributes,
      (attribute) => [attribute.name, attribute.value] as const,
    );
    attributes.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
    for (const [name] of attributes) element.removeAttribute(name);
    for (const [name, value] of attributes) element.setAttribute(name, value);
  }
  return template.innerHTML;
}

describe("GFM reference examples", () => {
  // The HTML parser of the test environment is slow; this renders several hundred documents.
  it("match except where the viewer differs on purpose", { timeout: 180_000 }, () => {
    const differing = gfm.examples
      .filter((example) => normalise(renderMarkdown(example.markdown)) !== normalise(example.html))
      .map((example) => example.example);
    const total = gfm.examples.length;
    const matching = total - differing.length;
    console.log(
      `GFM reference examples: ${matching} of ${total} match (${((100 * matching) / total).toFixed(1)} %)`,
    );
    expect(differing).toEqual(
      Object.values(INTENDED)
        .flat()
        .sort((a, b) => a - b),
    );
  });
});
