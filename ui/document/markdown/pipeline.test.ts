import { afterEach, describe, expect, it } from "vitest";
import { setLocale } from "../../i18n/i18n";
import { splitFrontMatter } from "./frontMatter";
import { renderMarkdown } from "./pipeline";

function render(text: string): HTMLDivElement {
  const host = document.createElement("div");
  host.innerHTML = renderMarkdown(text);
  return host;
}

/** "tag[from,to)" for every element that carries source lines, in document order. */
function sourceLines(host: Element): string[] {
  return Array.from(host.querySelectorAll("[data-source-line]")).map(
    (el) =>
      `${el.tagName.toLowerCase()}[${el.getAttribute("data-source-line")},${el.getAttribute("data-source-line-end")})`,
  );
}

describe("splitFrontMatter", () => {
  it.each([
    ["three lines", "---\na: 1\nb: 2\nc: 3\n---\nBody", "a: 1\nb: 2\nc: 3", "Body", 5],
    ["closed by ...", "---\ntitle: x\n...\nBody", "title: x", "Body", 3],
    ["trailing blanks on both delimiters", "--- \t\ntitle: x\n---  \nBody", "title: x", "Body", 3],
    ["CRLF line ends", "---\r\ntitle: x\r\nsub: y\r\n---\r\nBody\r\n", "title: x\r\nsub: y", "Body\r\n", 4],
    ["one empty line between delimiters", "---\n\n---\nBody", "", "Body", 3],
    ["closing delimiter ends the text", "---\ntitle: x\n---", "title: x", "", 2],
    ["two delimiters with nothing between", "---\n---\nBody", null, "---\n---\nBody", 0],
    ["a blank line before the opening", "\n---\ntitle: x\n---\nBody", null, "\n---\ntitle: x\n---\nBody", 0],
    ["no closing delimiter", "---\ntitle: x\nBody", null, "---\ntitle: x\nBody", 0],
    [
      "closing line with text after the dashes",
      "---\ntitle: x\n--- no\nBody",
      null,
      "---\ntitle: x\n--- no\nBody",
      0,
    ],
    ["shortest block wins", "---\na\n---\nb\n---\n", "a", "b\n---\n", 3],
  ])("%s", (_name, text, fm, body, bodyLine) => {
    expect(splitFrontMatter(text)).toEqual({ fm, body, bodyLine });
  });
});

describe("renderMarkdown source lines", () => {
  it.each([
    [
      "blocks without front matter",
      "# Title\n\npara one\nstill one\n\n- a\n- b\n\n> quote\n\n---\n",
      // The last item of a list runs on over the blank line after it, as the engine maps it.
      ["h1[0,1)", "p[2,4)", "ul[5,8)", "li[5,6)", "li[6,8)", "blockquote[8,9)", "p[8,9)", "hr[10,11)"],
    ],
    [
      "front matter of three lines shifts the body to line 5",
      "---\na: 1\nb: 2\nc: 3\n---\nFirst paragraph\n",
      ["details[0,5)", "p[5,6)"],
    ],
    [
      "CRLF front matter counts lines the same",
      "---\r\na: 1\r\n---\r\n\r\nBody\r\n",
      ["details[0,3)", "p[4,5)"],
    ],
    [
      "a table and each row, cells without",
      "| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n",
      ["table[0,4)", "thead[0,1)", "tr[0,1)", "tbody[2,4)", "tr[2,3)", "tr[3,4)"],
    ],
    ["fenced code on the inner code element", "```js\nlet a;\n```\n", ["code[0,3)"]],
    ["indented code on the pre", "    let a;\n    let b;\n", ["pre[0,2)"]],
    ["underlined heading", "Title\n=====\n\ntext\n", ["h1[0,2)", "p[3,4)"]],
    ["raw HTML blocks carry none", "<div>\nraw\n</div>\n\nafter\n", ["p[4,5)"]],
    ["two dashes lines are two thematic breaks", "---\n---\n", ["hr[0,1)", "hr[1,2)"]],
  ])("%s", (_name, text, expected) => {
    expect(sourceLines(render(text))).toEqual(expected);
  });

  it("leaves inline elements unstamped", () => {
    const host = render("some *em* and `code` and [a](b.md)\n");
    expect(
      host.querySelectorAll("em[data-source-line], code[data-source-line], a[data-source-line]"),
    ).toHaveLength(0);
  });
});

describe("renderMarkdown front matter block", () => {
  afterEach(() => setLocale("en"));

  it("starts closed, escapes its text and labels it in the current locale", () => {
    setLocale("ja");
    const host = render('---\ntitle: "<b>x</b> & y"\n---\n# Body\n');
    const details = host.firstElementChild;
    expect(details?.tagName).toBe("DETAILS");
    expect(details?.className).toBe("lumvar-frontmatter");
    expect(details?.hasAttribute("open")).toBe(false);
    expect(details?.querySelector("summary")?.textContent).toBe("フロントマター");
    expect(details?.querySelector("pre")?.textContent).toBe('title: "<b>x</b> & y"');
    expect(details?.querySelector("b")).toBeNull();
  });
});

describe("renderMarkdown headings", () => {
  it.each([
    ["# Hello World", "hello-world"],
    ["# Intro\n\n# Intro\n\n## Intro", "intro intro-1 intro-2"],
    ["# a-1\n\n# a\n\n# a", "a-1 a a-2"],
    ["# 日本語の見出し", encodeURIComponent("日本語の見出し")],
    ["# Use `npm run` *now* [here](x.md) ![alt](i.png)", "use-npm-run-now-here"],
    ["#   Spaced   Out  ", "spaced-out"],
    ["# 100% <b>bold</b> <!-- note -->", "100%25-bold"],
  ])("%j gets ids %j", (text, ids) => {
    const headings = Array.from(render(text).querySelectorAll("h1, h2"));
    expect(headings.map((h) => h.id).join(" ")).toBe(ids);
    for (const heading of headings) expect(heading.getAttribute("tabindex")).toBe("-1");
  });

  it("drops ids that would clobber document properties", () => {
    const host = render("# Title\n\n# Images\n\n# Location\n\n# Plain\n");
    expect(Array.from(host.querySelectorAll("h1")).map((h) => h.id)).toEqual(["", "", "", "plain"]);
  });

  it("survives a heading holding a lone surrogate", () => {
    expect(render("# a\uD800b\n").querySelector("h1")?.id).toBe("a%EF%BF%BDb");
  });
});

describe("renderMarkdown code blocks", () => {
  it.each([
    ["```JS\nconst a = 1;\n```", "language-JS", true],
    ["```python extra words\ndef f(): pass\n```", "language-python", true],
    ["```yml\nkey: value\n```", "language-yml", true],
    ["```mermaid\ngraph TD; A-->B\n```", "language-mermaid", false],
    ["```nosuchlang\nx <y>\n```", "language-nosuchlang", false],
    // Known to the full library but not bundled.
    ['```haskell\nmain = putStrLn "hi"\n```', "language-haskell", false],
    ["```php\n<?php echo 1; ?>\n```", "language-php", true],
    ["```\nconst a = 1;\n```", "", false],
  ])("%j has class %j, highlighted: %s", (text, className, highlighted) => {
    const code = render(text).querySelector("pre > code");
    expect(code?.className).toBe(className);
    expect(code?.classList.contains("hljs")).toBe(false);
    expect(code?.querySelector("[class^='hljs-']") !== null).toBe(highlighted);
  });

  it("escapes unhighlighted code, mermaid included", () => {
    const code = render("```mermaid\nA --> B <script>x</script>\n```").querySelector("code");
    expect(code?.textContent).toBe("A --> B <script>x</script>\n");
    expect(code?.children).toHaveLength(0);
  });

  it("never highlights indented code", () => {
    expect(render("    const a = 1;\n").querySelector("pre > code")?.innerHTML).toBe("const a = 1;\n");
  });
});

describe("renderMarkdown tags that would swallow the rest of a document", () => {
  const NAMES = ["title", "TEXTAREA", "Style", "xmp", "iframe", "noembed", "NoFrames", "script", "plaintext"];

  /** The text of every paragraph and heading, in order. */
  function blocks(host: Element): string[] {
    return Array.from(host.querySelectorAll("p, h2"), (el) => `${el.localName}: ${el.textContent}`);
  }

  it.each(NAMES)("<%s> in prose shows as text and every later block renders", (name) => {
    const host = render(
      `Before <${name}> inline.\n\nMore text after it.\n\n## A heading\n\nLast paragraph.\n`,
    );
    expect(blocks(host)).toEqual([
      `p: Before <${name}> inline.`,
      "p: More text after it.",
      "h2: A heading",
      "p: Last paragraph.",
    ]);
    expect(host.querySelector(name)).toBeNull();
  });

  it.each(NAMES)("<%s> inside an HTML block shows as text and every later block renders", (name) => {
    const host = render(`Before.\n\n<div>\n<${name}>\n</div>\n\nAfter the block.\n\n## A heading\n`);
    expect(blocks(host)).toEqual(["p: Before.", "p: After the block.", "h2: A heading"]);
    expect(host.querySelector("div")?.textContent).toBe(`\n<${name}>\n`);
  });

  it.each([
    [
      "a closed plaintext element",
      "<plaintext>x</plaintext> and more\n\nAfter.\n",
      "<plaintext>x</plaintext> and more",
    ],
    ["a tag with attributes", 'Put <title lang="en"> here\n\nAfter.\n', 'Put <title lang="en"> here'],
    ["a self-closing tag", "Put <iframe/> here\n\nAfter.\n", "Put <iframe/> here"],
    [
      "an inline style element",
      "A <style>p { color: red }</style> rule\n\nAfter.\n",
      "A <style>p { color: red }</style> rule",
    ],
  ])("%s shows as text", (_name, text, first) => {
    expect(blocks(render(text))).toEqual([`p: ${first}`, "p: After."]);
  });

  it("renders GitHub's own example of the filter", () => {
    const host = render(
      "<strong> <title> <style> <em>\n\n<blockquote>\n  <xmp> is disallowed.  <XMP> is also disallowed.\n</blockquote>\n",
    );
    expect(host.querySelector("title, style, xmp")).toBeNull();
    expect(host.querySelector("p > strong")?.textContent).toBe(" <title> <style> ");
    expect(host.querySelector("p > strong > em")).not.toBeNull();
    expect(host.querySelector("blockquote")?.textContent).toBe(
      "\n  <xmp> is disallowed.  <XMP> is also disallowed.\n",
    );
  });

  it.each([
    [
      "at the very start of the document",
      "<style>\np { color: red; }\n</style>\n\nAfter.\n",
      "\np { color: red; }\n",
    ],
    [
      "after other blocks",
      'Before.\n\n<style media="screen">p { color: red; }</style>\n\nAfter.\n',
      "p { color: red; }",
    ],
    ["inside a div", "<div>\n<style>.a { margin: 0 }</style>\n</div>\n\nAfter.\n", ".a { margin: 0 }"],
    ["with a quoted > in its start tag", '<div>\n<style title="a>b">p{}</style>\n</div>\n\nAfter.\n', "p{}"],
  ])("a complete style element in one HTML block stays a style element %s", (_name, text, rules) => {
    const host = render(text);
    expect(Array.from(host.querySelectorAll("style"), (style) => style.textContent)).toEqual([rules]);
    expect(blocks(host).at(-1)).toBe("p: After.");
  });

  it.each([
    ["unclosed in its block", "<div>\n<style>\np{}\n</div>\n\nAfter.\n", "\n<style>\np{}\n"],
    [
      "whose end tag is inside its own attribute",
      '<div>\n<style title="a>b</style>">\n</div>\n\nAfter.\n',
      '\n<style title="a>b</style>">\n',
    ],
    [
      "opened inside a comment",
      "<div>\n<!-- <style> -->\n<b>Tag:</b> <title>\n</style>\n</div>\n\nAfter.\n",
      "\n\nTag: <title>\n\n",
    ],
  ])("a style tag %s is not kept and hides nothing", (_name, text, shown) => {
    const host = render(text);
    expect(host.querySelector("style, title")).toBeNull();
    expect(host.querySelector("div")?.textContent).toBe(shown);
    expect(blocks(host)).toEqual(["p: After."]);
  });
});

describe("renderMarkdown inline features and sanitising", () => {
  it("renders task items as disabled checkboxes without labels", () => {
    const host = render("- [ ] open\n- [x] done\n- [X] also\n- plain\n");
    const list = host.querySelector("ul");
    expect(list?.classList.contains("contains-task-list")).toBe(true);
    const boxes = Array.from(host.querySelectorAll("input"));
    expect(boxes.map((box) => [box.type, box.className, box.disabled, box.checked])).toEqual([
      ["checkbox", "task-list-item-checkbox", true, false],
      ["checkbox", "task-list-item-checkbox", true, true],
      ["checkbox", "task-list-item-checkbox", true, true],
    ]);
    expect(host.querySelectorAll("li.task-list-item")).toHaveLength(3);
    expect(host.querySelector("label")).toBeNull();
    expect(host.querySelectorAll("li")[0]?.textContent).not.toContain("[ ]");
  });

  it.each([
    ["see https://example.com/x now", ["https://example.com/x"]],
    ["mail mailto:me@example.com", ["mailto:me@example.com"]],
    ["bare example.com and www.example.com", []],
    ["bare me@example.com", []],
    ["typed 'quotes' -- stay", []],
  ])("linkify %j", (text, hrefs) => {
    const host = render(text);
    expect(Array.from(host.querySelectorAll("a")).map((a) => a.getAttribute("href"))).toEqual(hrefs);
    expect(host.textContent).toContain(text.split(" ")[1]);
  });

  it("keeps single line breaks soft and quotes straight", () => {
    const host = render('one\ntwo "three" -- four\n');
    expect(host.querySelector("br")).toBeNull();
    expect(host.textContent).toContain('"three" -- four');
  });

  it.each([
    ["<button>Push me</button>", "Push me"],
    ["<form action='x'>in form <input name='q'></form>", "in form"],
    ["<select><option>opt</option></select>", "opt"],
    ["<textarea>area text</textarea>", "area text"],
    ["<dialog open>dialog text</dialog>", "dialog text"],
  ])("forbidden %j keeps its text", (html, text) => {
    const host = render(`before ${html} after\n`);
    expect(host.querySelector("form, button, select, textarea, dialog")).toBeNull();
    expect(host.textContent).toContain(text);
  });

  it("keeps the markup a document legitimately uses", () => {
    const host = render(
      '<details><summary>More</summary>\n\nhidden\n\n</details>\n\n<span style="color: red" class="x" data-k="v">s</span>\n\n<svg width="10"><circle r="4"/></svg>\n',
    );
    expect(host.querySelector("details > summary")?.textContent).toBe("More");
    const span = host.querySelector("span.x");
    expect(span?.getAttribute("style")).toBe("color: red");
    expect(span?.getAttribute("data-k")).toBe("v");
    expect(host.querySelector("svg circle")).not.toBeNull();
  });

  it("removes script elements and never runs them", () => {
    const probe = globalThis as { lumvarRan?: boolean };
    const host = render(
      '<script>globalThis.lumvarRan = true</script>\n\n<img src=x onerror="globalThis.lumvarRan=true">\n',
    );
    document.body.append(host);
    expect(host.querySelector("script")).toBeNull();
    expect(host.querySelector("img")?.getAttribute("onerror")).toBeNull();
    expect(probe.lumvarRan).toBeUndefined();
    host.remove();
  });

  it("gives the same HTML for the same text", () => {
    const text = "# A\n\n# A\n\n- [ ] t\n\n```js\nx\n```\n";
    expect(renderMarkdown(text)).toBe(renderMarkdown(text));
  });

  it("does not fail on deeply nested or malformed input", () => {
    for (const text of [
      ">".repeat(5000) + " deep",
      "[".repeat(5000),
      "*".repeat(10000),
      "\uD800\uDFFF\uDC00 [a](\uD800)",
    ]) {
      expect(typeof renderMarkdown(text)).toBe("string");
    }
  });
});
