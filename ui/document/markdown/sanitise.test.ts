import DOMPurify from "dompurify";
import { beforeAll, describe, expect, it } from "vitest";
import corpus from "./fixtures/xss-corpus.json";
import gfmExamples from "./fixtures/gfm-examples.json";
import { normalizeSource, parseTokens, renderTokens } from "./pipeline";
import { isPlainMarkupHtml, purifyToFragment, sanitiseToFragment } from "./sanitise";

const rendered = (text: string) => renderTokens(parseTokens(normalizeSource(text), {}), {});

const markup = (fragment: DocumentFragment) => {
  const holder = fragment.ownerDocument.createElement("div");
  holder.append(fragment);
  return holder.innerHTML;
};

/** What the sanitiser itself makes of the HTML, and what the view is given, as markup. */
function both(html: string): { sanitiser: string; view: string } {
  return { sanitiser: markup(purifyToFragment(html)), view: markup(sanitiseToFragment(html)) };
}

/** Whether the view's path left the HTML to the sanitiser. */
const sanitiserRan = (html: string) => !isPlainMarkupHtml(html);

const TARGETED_LINK = '<a href="https://example.com" target="_blank">x</a>';

// The diagram library adds hooks to the shared sanitiser the first time it
// reads a diagram's labels; every test here runs after that, as the view
// does once a document has shown a diagram.
beforeAll(async () => {
  const mermaid = (await import("mermaid")).default;
  await mermaid.parse("graph TD\n  A[first] --> B[second]\n");
  // The hooks are in: the shared instance now keeps a link's target.
  expect(DOMPurify.sanitize(TARGETED_LINK)).toContain('target="_blank"');
}, 30_000);

describe("the document sanitiser", () => {
  it("is untouched by hooks another library added to the shared instance", () => {
    expect(markup(sanitiseToFragment(TARGETED_LINK))).toBe('<a href="https://example.com">x</a>');
    expect(markup(sanitiseToFragment('<a data-temp-href-target="_blank" href="a.md">x</a>'))).toBe(
      '<a data-temp-href-target="_blank" href="a.md">x</a>',
    );
  });

  // Each of these would fetch an address the view's image policy never sees
  // (a local picture outside the added folders, a file of the app): the
  // address is gone from the page, whichever path the markup takes.
  it.each([
    ["an image button", '<input type="image" src="x.png">', "x.png"],
    [
      "a style attribute with a picture",
      '<p style="background-image: url(lumvar-asset://a/b.png)">x</p>',
      "url(",
    ],
    ["a picture spelled with a CSS escape", '<p style="background: \\75 rl(b.png)">x</p>', "rl("],
    ["a picture set in a style attribute", "<p style=\"content: image-set('b.png' 1x)\">x</p>", "b.png"],
    ["a table background", '<table background="b.png"><tr><td>x</td></tr></table>', "b.png"],
    ["a cell background", '<table><tr><td background="b.png">x</td></tr></table>', "b.png"],
    ["old image sources", '<img src="a.png" lowsrc="b.png" dynsrc="b.png">', "b.png"],
    ["a video poster and source", '<video poster="b.png" src="b.mp4"></video>', "b."],
    ["an SVG image", '<svg><image href="b.png"></image></svg>', "b.png"],
    ["an SVG filter image", '<svg><filter><feImage href="b.png"/></filter></svg>', "b.png"],
    ["a style sheet with a picture", "<style>p { background: url(b.png) }</style>", "b.png"],
  ])("drops %s", (_name, html, address) => {
    const { sanitiser, view } = both(html);
    expect(view).toBe(sanitiser);
    expect(view).not.toContain(address);
  });

  it("takes the view's pane and body class names out of a document's classes", () => {
    const html = '<div class="pane-right note"><div class="markdown-body">x</div><p class="pane">y</p></div>';
    const { sanitiser, view } = both(html);
    expect(view).toBe(sanitiser);
    expect(view).toBe('<div class="note"><div class="">x</div><p class="">y</p></div>');
  });

  it("keeps styles that load nothing", () => {
    const html = '<p style="color: red; background: rgb(1, 2, 3)">x</p>';
    expect(markup(sanitiseToFragment(html))).toBe(html);
  });
});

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
    // A frameset start tag is ignored wherever it stands: whitespace and
    // comments around one come out as they would anywhere else.
    ["a comment inside a frameset", "Text\n\n<frameset>\n\t<!-- c -->\n</frameset>\n", false],
    ["a comment beside an inline frameset", "Text <frameset> <!----> more\n", false],
    ["a frameset before any content", "<frameset> \n\nwords\n", true],
    ["a frameset inside a block", "<div><frameset>words</frameset></div>\n", true],
  ])("%s: cheap path %s", (_name, text, cheap) => {
    const html = rendered(text);
    expect(sanitiserRan(html)).toBe(!cheap);
    const { sanitiser, view } = both(html);
    expect(view).toBe(sanitiser);
  });
});
