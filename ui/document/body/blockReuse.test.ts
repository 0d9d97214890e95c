import { describe, expect, it } from "vitest";
import { editLines, seededRandom } from "../../testing/randomEdits";
import { testTarget } from "../../testing/renderTarget";
import { ChangeTracker } from "../changes/changeTracker";
import { FindSession } from "../find/findSession";
import { RawHtmlScanner } from "./rawHtmlScan";
import { planWhole } from "./blockGroups";
import { historyOf, planReuse } from "./blockReuse";
import { BodyRenderer } from "./bodyRenderer";

/** A body showing `text`, rendered the way a reload of the same file renders. */
function shown(text: string): HTMLElement {
  const body = document.createElement("div");
  document.body.replaceChildren(body);
  BodyRenderer.of(body).render(testTarget(text, "same file"));
  return body;
}

function reload(body: HTMLElement, text: string): void {
  BodyRenderer.of(body).render(testTarget(text, "same file"));
}

/** The document rendered whole, for comparison. */
function whole(text: string): string {
  const body = document.createElement("div");
  BodyRenderer.of(body).render(testTarget(text));
  return body.innerHTML;
}

const FAR = "Far away paragraph that nobody edits.\n";

describe("a reload of the same document", () => {
  // Each case: the text before, the text after, the block (by selector in
  // the new page) that must keep its node, and one that must be new.
  it.each([
    [
      "a paragraph rewritten",
      `${FAR}\nOld words here.\n`,
      `${FAR}\nNew words here.\n`,
      "p:first-child",
      "p:last-of-type",
    ],
    [
      "lines added above move the blocks below",
      `# Title\n\n${FAR}`,
      `# Title\n\nA new paragraph\nover two lines.\n\n${FAR}`,
      "h1",
      "p:first-of-type",
    ],
    [
      "a code block after an edit is kept, not highlighted again",
      "Intro.\n\n```js\nconst a = 1;\n```\n",
      "Intro, rewritten.\n\n```js\nconst a = 1;\n```\n",
      "pre",
      "p",
    ],
    [
      "a link definition changed at the end re-renders the paragraph that uses it",
      `[the guide][g] says so.\n\n${FAR}\n[g]: https://example.com/old\n`,
      `[the guide][g] says so.\n\n${FAR}\n[g]: https://example.com/new\n`,
      "p:last-of-type",
      "p:first-of-type",
    ],
    [
      "a heading added before one of the same name renumbers its id",
      `## Notes\n\n${FAR}\n## Notes\n`,
      `## Notes\n\n## Notes\n\n${FAR}\n## Notes\n`,
      "h2:first-of-type",
      "h2:last-of-type",
    ],
    [
      "an edit inside an HTML block that spans paragraphs",
      `${FAR}\n<div class="box">\n\nInside **old**.\n\n</div>\n\nAfter.\n`,
      `${FAR}\n<div class="box">\n\nInside **new**.\n\n</div>\n\nAfter.\n`,
      "p:first-child",
      "div.box",
    ],
    [
      "an unclosed bold tag still reaches the paragraphs after it",
      `${FAR}\nStart <b>bold\n\nnext paragraph\n\nlast\n`,
      `${FAR}\nStart <b>bold\n\nnext paragraph, edited\n\nlast\n`,
      "p:first-child",
      "p:last-of-type",
    ],
    [
      "a fence left open swallows the rest",
      `${FAR}\nText.\n\nMore text.\n`,
      `${FAR}\n\`\`\`\nText.\n\nMore text.\n`,
      "p",
      "pre",
    ],
    [
      "front matter grown by a line moves every block",
      `---\ntitle: a\n---\n${FAR}\nEnd.\n`,
      `---\ntitle: a\nauthor: b\n---\n${FAR}\nEnd.\n`,
      "p:first-of-type",
      "details",
    ],
    [
      "blocks swapped keep their nodes",
      `${FAR}\nSecond.\n\nThird.\n`,
      `Third.\n\nSecond.\n\n${FAR}`,
      "p:last-of-type",
      null,
    ],
    [
      "raw HTML writing source-line attributes is rendered again where it moved",
      `${FAR}\n<p data-source-line="40">own</p>\n`,
      `Added.\n\n${FAR}\n<p data-source-line="40">own</p>\n`,
      "p:nth-of-type(2)",
      "p:last-of-type",
    ],
  ] as const)("%s", (_, before, after, keptSelector, freshSelector) => {
    const body = shown(before);
    const old = new Set(body.querySelectorAll("*"));
    reload(body, after);
    expect(body.innerHTML).toBe(whole(after));
    const kept = body.querySelector(keptSelector);
    expect(kept && old.has(kept)).toBe(true);
    if (freshSelector) {
      const fresh = body.querySelector(freshSelector);
      expect(fresh && old.has(fresh)).toBe(false);
    }
  });

  it("keeps repeated blocks in place: an edit between them moves no node", () => {
    const body = shown("Same.\n\nOne.\n\nSame.\n\nTwo.\n\nSame.\n");
    const before = Array.from(body.children);
    const records: MutationRecord[] = [];
    const observer = new MutationObserver((found) => records.push(...found));
    observer.observe(body, { childList: true });
    reload(body, "Same.\n\nOne, edited.\n\nSame.\n\nTwo.\n\nSame.\n");
    records.push(...observer.takeRecords());
    observer.disconnect();
    const after = Array.from(body.children);
    expect([0, 2, 3, 4].map((i) => after[i] === before[i])).toEqual([true, true, true, true]);
    // Out went the old paragraph and its line break, in came the new pair.
    expect(records.flatMap((record) => Array.from(record.removedNodes))).toHaveLength(2);
  });

  it("renders whole where footnotes are involved, and under another key", () => {
    const body = shown(`${FAR}\nA note.[^1]\n\n[^1]: The note.\n`);
    const far = body.querySelector("p");
    reload(body, `${FAR}\nA note, edited.[^1]\n\n[^1]: The note.\n`);
    expect(body.innerHTML).toBe(whole(`${FAR}\nA note, edited.[^1]\n\n[^1]: The note.\n`));
    expect(body.querySelector("p")).not.toBe(far);

    const other = shown(FAR);
    const paragraph = other.querySelector("p");
    BodyRenderer.of(other).render(testTarget(`${FAR}\nMore.\n`, "another folder"));
    expect(other.querySelector("p")).not.toBe(paragraph);
  });

  it("leaves no change mark or find hit of the last render in the blocks it keeps", () => {
    const labels = { added: "added", changed: "changed", removed: "removed" };
    const first = `${FAR}\nSecond paragraph.\n`;
    const second = `${FAR.replace("nobody", "somebody")}\nSecond paragraph.\n`;
    const third = `${FAR.replace("nobody", "somebody")}\nSecond paragraph, edited.\n`;
    const body = shown(first);
    const changes = new ChangeTracker();
    const find = new FindSession();
    reload(body, second);
    changes.sync(body, first, second, labels);
    find.run(body, "paragraph", true, null);
    const far = body.querySelector("p") as HTMLElement;
    expect(far.getAttribute("data-change")).toBe("changed");
    expect(far.querySelector("mark")).not.toBeNull();
    // What the view does on each reload: marks and hits out, render, marks in.
    changes.rendered();
    find.forgetHits();
    reload(body, third);
    changes.sync(body, second, third, labels);
    expect(body.querySelector("p")).toBe(far);
    expect(far.hasAttribute("data-change")).toBe(false);
    expect(far.querySelector("mark, ins, del")).toBeNull();
    expect(far.textContent).toBe(FAR.trim().replace("nobody", "somebody"));
    expect(body.querySelectorAll("[data-change]")).toHaveLength(1);
    expect(body.querySelector("p:last-of-type")?.getAttribute("data-change")).toBe("changed");
  });

  // Random edits of a document with a bit of everything: after each, the
  // page the reload left must be exactly the page a whole render gives.
  it("matches a whole render after each of a series of random edits", () => {
    const pool = [
      "# Heading",
      "## Notes",
      "Plain words and `code <div>` here.",
      "A [reference][r] and [another][missing].",
      "[r]: https://example.com/r",
      "- item one",
      "  - nested item",
      "1. first",
      "> quoted text",
      "> [!NOTE]",
      "```python",
      "print('x')",
      "```",
      "<div>",
      "</div>",
      "<details><summary>More</summary>",
      "</details>",
      "| a | b |",
      "|---|---|",
      "| 1 | 2 |",
      "Setext",
      "---",
      "    indented code",
      "$$",
      "x^2",
      "Some **bold *and* text** with <b>raw</b> tags.",
      "<!-- a comment",
      "-->",
      "",
      "",
      "",
    ];
    const next = seededRandom(7);
    let lines = Array.from({ length: 40 }, () => pool[next(pool.length)] as string);
    const body = shown(lines.join("\n"));
    for (let step = 0; step < 60; step += 1) {
      lines = editLines(lines, next(lines.length + 1), next, pool);
      const text = lines.join("\n");
      reload(body, text);
      expect(body.innerHTML, `after step ${step}:\n${text}`).toBe(whole(text));
    }
  });

  // The same over a document of blank-line separated blocks, as most are,
  // where a reload parses only the stretch an edit touched: edits land at
  // the top (front matter included), at the end, and next to fences, lists,
  // HTML blocks and link definitions.
  it("matches a whole render after random edits to a document of separate blocks", () => {
    const snippets = [
      "Plain words over\ntwo lines.",
      "## Notes",
      "- item one\n- item two\n\n  still item two",
      "```js\nlet a = '<div>';\n\nlet b = 2;\n```",
      "<div>\n\n*inside*\n\n</div>",
      "<!-- a comment\n\nstill the comment -->",
      "A [reference][r] and `code`.",
      "[r]: https://example.com/r",
      "> [!TIP]\n> An alert.",
      "$$\nx^2\n$$",
    ];
    const edits = [
      "",
      "",
      "Words.",
      "```",
      "- item",
      "  continued",
      "<div>",
      "</div>",
      "-->",
      "---",
      "[r]: /other",
      "title: x",
    ];
    const next = seededRandom(5);
    const blocks = Array.from({ length: 24 }, () => snippets[next(snippets.length)] as string);
    let lines = `---\ntitle: notes\n---\n${blocks.join("\n\n")}\n`.split("\n");
    const body = shown(lines.join("\n"));
    for (let step = 0; step < 40; step += 1) {
      const where = next(3);
      const at =
        where === 0
          ? next(5)
          : where === 1
            ? Math.max(0, lines.length - 1 - next(4))
            : next(lines.length + 1);
      lines = editLines(lines, at, next, edits);
      const text = lines.join("\n");
      reload(body, text);
      expect(body.innerHTML, `after step ${step}:\n${text}`).toBe(whole(text));
    }
  });
});

describe("planning a reload", () => {
  // Planned from the sources alone: each group of the new text, kept (and
  // whether it moves) or made anew; null when nothing can be kept that way.
  it.each([
    [
      "a paragraph rewritten",
      "One.\n\nTwo.\n\nThree.\n",
      "One.\n\nTwo, edited.\n\nThree.\n",
      "kept new kept",
    ],
    ["a block moved down", "One.\n\nTwo.\n\nThree.\n", "Two.\n\nOne.\n\nThree.\n", "kept moved kept"],
    [
      "a heading of the same name put before",
      "Text.\n\n# Title\n",
      "# Title\n\nText.\n\n# Title\n",
      "new kept new",
    ],
    [
      "a link definition changed",
      "See [a].\n\nOther.\n\n[a]: /one\n",
      "See [a].\n\nOther.\n\n[a]: /two\n",
      "new kept",
    ],
    ["footnotes", "One.\n", "One.[^1]\n\n[^1]: Note.\n", "none"],
  ])("%s", (_, before, after, expected) => {
    const history = historyOf(planWhole(before), "key");
    if (!history) throw new Error("the first render left nothing to plan from");
    const plan = planReuse(history, after, "key");
    const kinds = plan?.groups.map((group) =>
      group.kind === "new" ? "new" : group.moved ? "moved" : "kept",
    );
    expect(kinds?.join(" ") ?? "none").toBe(expected);
    expect(planReuse(history, after, "another key")).toBeNull();
  });
});

describe("RawHtmlScanner", () => {
  it.each([
    ["no HTML", "plain *text*", true, true],
    ["a closed element", "<span>x</span>", true, true],
    ["void elements", "a<br>b<img src=x>", true, true],
    ["an open element", "<div>", false, false],
    ["nested and closed", "<div><b>x</b></div>", false, true],
    ["closed in the wrong order", "<b><i>x</b></i>", true, false],
    ["a stray end tag", "</div>", false, false],
    ["a '>' inside a quoted attribute", '<span title="a>b">x</span>', true, true],
    ["an unfinished tag", '<span title="x', false, false],
    ["a comment holding a tag", "<!-- <div> -->", false, true],
    ["an unfinished comment", "<!-- open", false, false],
    ["an abruptly closed comment", "<!--><div>", false, false],
    ["a tag in a code span", "`<div>` is a tag", true, true],
    ["an escaped bracket", "\\<div> is not a tag", true, true],
    ["an autolink", "<https://example.com>", true, true],
    ["script text up to its end tag", "<script>let a = '<div>';</script>", false, true],
  ] as const)("%s", (_, source, markdown, clean) => {
    const scanner = new RawHtmlScanner();
    scanner.scan(source, markdown);
    expect(scanner.clean).toBe(clean);
  });

  it("follows elements across blocks", () => {
    const scanner = new RawHtmlScanner();
    scanner.scan("<div>", false);
    expect(scanner.clean).toBe(false);
    scanner.scan("</div>", false);
    expect(scanner.clean).toBe(true);
  });
});
