import { describe, expect, it } from "vitest";
import { htmlByLine, parseStructure, reparseStructure, type BlockStructure } from "./blockParse";
import { editLines, seededRandom } from "../../testing/randomEdits";
import { lineStarts } from "../changes/textLines";
import { mayHoldHtml } from "./rawHtmlScan";

/** What a structure says about the text: each block's lines and kind, and the definitions. */
function shape(structure: BlockStructure) {
  return {
    blocks: structure.blocks.map(({ start, end, kind }) => [start, end, kind]),
    references: structure.references,
  };
}

function whole(text: string): BlockStructure {
  return parseStructure(text, lineStarts(text));
}

function inPart(before: string, after: string): BlockStructure | null {
  return reparseStructure(whole(before), after, lineStarts(after));
}

// Snippets a document is made of, each a block or a few; some leave things
// open (a fence, an HTML comment, a list) for the next ones to fall into.
const SNIPPETS = [
  "# Heading",
  "Plain words over\ntwo lines.",
  "- item one\n- item two\n\n  still item two",
  "1. first\n2. second",
  "> quoted\n> text",
  "> [!NOTE]\n> An alert.",
  "```python\nprint('x')\n\nprint('y')\n```",
  "~~~\nunclosed fence",
  "<div>\n\n*inside*\n\n</div>",
  "<!-- a comment\n\nstill the comment -->",
  "<script>\nlet x = 1;\n\nlet y = 2;\n</script>",
  "| a | b |\n|---|---|\n| 1 | 2 |",
  "Setext\n---",
  "    indented code\n\n    more code",
  "$$\nx^2\n$$",
  "A [reference][r] here.",
  "[r]: https://example.com/r",
  "***",
];

// Lines an edit puts in: each can join, split or reopen the blocks around it.
const LINES = [
  "",
  "",
  "Words.",
  "```",
  "~~~",
  "- item",
  "  indented continuation",
  "    four spaces",
  "<div>",
  "</div>",
  "<!--",
  "-->",
  "> quote",
  "===",
  "---",
  "|---|---|",
  "$$",
  "[r]: https://example.com/other",
  "[r2]:",
  "</script>",
];

describe("parsing the block structure where the text changed", () => {
  it("gives the whole parse's structure, or declines, after random edits anywhere", () => {
    const next = seededRandom(11);
    let parts = 0;
    for (let round = 0; round < 40; round += 1) {
      const doc = Array.from({ length: 14 }, () => SNIPPETS[next(SNIPPETS.length)] as string).join("\n\n");
      let lines = doc.split("\n");
      let before = whole(lines.join("\n"));
      for (let step = 0; step < 15; step += 1) {
        // Edits cluster at both ends of the document as often as anywhere else.
        const where = next(4);
        const at =
          where === 0
            ? next(3)
            : where === 1
              ? Math.max(0, lines.length - 1 - next(3))
              : next(lines.length + 1);
        lines = editLines(lines, at, next, LINES);
        const text = lines.join("\n");
        const expected = whole(text);
        // The one search for raw HTML tells each block what a search of its own would.
        const holds = htmlByLine(text, expected.starts);
        const own = (start: number, end: number) =>
          mayHoldHtml(text.slice(expected.starts[start] ?? text.length, expected.starts[end] ?? text.length));
        for (const block of expected.blocks) expect(holds(block)).toBe(own(block.start, block.end));
        const found = reparseStructure(before, text, lineStarts(text));
        if (found) {
          parts += 1;
          expect(shape(found), `round ${round}, step ${step}:\n${text}`).toEqual(shape(expected));
        }
        before = found ?? expected;
      }
    }
    // Most of these edits are local: the test must have exercised the partial parse.
    expect(parts).toBeGreaterThan(200);
  });

  it.each([
    [
      "a paragraph rewritten between others",
      "One.\n\nTwo.\n\nThree.\n",
      "One.\n\nTwo, rewritten.\n\nThree.\n",
      true,
    ],
    ["an appended paragraph", "One.\n\nTwo.\n", "One.\n\nTwo.\n\nThree.\n", true],
    ["a fence opened above the rest", "One.\n\nTwo.\n\nThree.\n", "One.\n\n```\nTwo.\n\nThree.\n", false],
    ["a link definition added", "One [x].\n\nTwo.\n\nThree.\n", "One [x].\n\n[x]: /u\n\nThree.\n", false],
    ["a link definition removed", "One [x].\n\n[x]: /u\n\nThree.\n", "One [x].\n\nTwo.\n\nThree.\n", false],
  ])("%s", (_name, before, after, partial) => {
    const found = inPart(before, after);
    expect(found !== null).toBe(partial);
    if (found) expect(shape(found)).toEqual(shape(whole(after)));
  });
});
