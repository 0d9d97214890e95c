import DOMPurify from "dompurify";
import { describe, expect, it, vi } from "vitest";
import corpus from "./fixtures/xss-corpus.json";
import gfmExamples from "./fixtures/gfm-examples.json";
import { normalizeSource, parseTokens, renderTokens } from "./pipeline";
import { DOCUMENT_SANITISE, sanitiseToFragment } from "./sanitise";

const rendered = (text: string) => renderTokens(parseTokens(normalizeSource(text), {}), {});

/** What the sanitiser itself makes of the HTML, and what the view is given, as markup. */
function both(html: string): { sanitiser: string; view: string } {
  const markup = (fragment: DocumentFragment | null) => {
    const holder = document.createElement("div");
    if (fragment) holder.append(fragment);
    return holder.innerHTML;
  };
  return {
    sanitiser: markup(DOMPurify.sanitize(html, { ...DOCUMENT_SANITISE, RETURN_DOM_FRAGMENT: true })),
    view: markup(sanitiseToFragment(html)),
  };
}

/** Whether the view's path left the HTML to the sanitiser. */
function sanitiserRan(html: string): boolean {
  const spy = vi.spyOn(DOMPurify, "sanitize");
  try {
    sanitiseToFragment(html);
    return spy.mock.calls.length > 0;
  } finally {
    spy.mockRestore();
  }
}

// The sample documents that ship with the sources, as text.
const exampleTexts = Object.values(
  import.meta.glob<string>("../../../examples/**/*.md", { query: "?raw", import: "default", eager: true }),
);

describe("the plain-markup path gives what the sanitiser gives", () => {
  // Hostile input, the GFM examples (raw HTML among them) and the sample
  // documents: whichever path each takes, the nodes are the sanitiser's.
  it.each([
    ["the XSS corpus", corpus.map(({ payload }) => payload)],
    // Those with raw HTML: the others are the engine's own markup, as the samples are.
    [
      "the GFM examples with raw HTML",
      gfmExamples.examples.map(({ markdown }) => markdown).filter((text) => text.includes("<")),
    ],
    ["the sample documents", exampleTexts],
  ])(
    "for every input of %s",
    (_name, inputs) => {
      let fast = 0;
      for (const text of inputs) {
        const html = rendered(text);
        const { sanitiser, view } = both(html);
        expect(view, text.slice(0, 80)).toBe(sanitiser);
        if (!sanitiserRan(html)) fast += 1;
      }
      // The cheap path was taken, and not by everything.
      expect(fast).toBeGreaterThan(0);
      if (inputs !== exampleTexts) expect(fast).toBeLessThan(inputs.length);
    },
    60_000,
  );

  // The engine's own markup and harmless raw HTML take the cheap path;
  // anything the sanitiser would change or drop is left to it.
  it.each([
    ["a table with alignment", "| a | b |\n|:-|-:|\n| 1 | 2 |\n", true],
    ["a task list", "- [x] done\n- [ ] open\n", true],
    ["highlighted code", "```js\nconst a = '<b>';\n```\n", true],
    ["an alert with its icon", "> [!NOTE]\n> Read this.\n", true],
    ["a footnote", "Text[^1].\n\n[^1]: The note.\n", true],
    ["links and an image", "[site](https://example.com) ![pic](a.png) <https://x.org>\n", true],
    ["inline formula", "Cost $O(n^2)$ here.\n", true],
    ["harmless raw HTML", "<details><summary>More</summary>\n\nHidden.\n\n</details>\n", true],
    ["a comment", "<!-- note -->\n\ntext\n", false],
    ["an object element", '<object data="x.swf"></object>\n', false],
    ["a style element", "<style>p { color: red }</style>\n", false],
    ["an event handler", '<img src="a.png" onerror="alert(1)">\n', false],
    ["a script address in raw HTML", '<a href="javascript:alert(1)">x</a>\n', false],
    ["a value the sanitiser trims", '<span title=" padded ">x</span>\n', false],
    ["an id that shadows the document", '<span id="cookie">x</span>\n', false],
    ["a form control", "<button>x</button>\n", false],
    ["a foreign element in the icon's place", "<svg><foreignObject><p>x</p></foreignObject></svg>\n", false],
    ["MathML", "<math><mi>x</mi></math>\n", false],
    ["an attribute breaking out of a style element", '<span title="a</style>b">x</span>\n', false],
  ])("%s: cheap path %s", (_name, text, cheap) => {
    const html = rendered(text);
    expect(sanitiserRan(html)).toBe(!cheap);
    const { sanitiser, view } = both(html);
    expect(view).toBe(sanitiser);
  });
});
