import { describe, expect, it } from "vitest";
import { diffBlocks, MAX_LINE_EDITS } from "./blockDiff";
import { ChangeMarkSet } from "./markSet";
import { changeMarks, clearChanges, collectUnits, markChanges } from "./changeMarks";
import { renderMarkdownFragment } from "../markdown/pipeline";
import { diffSequences } from "./sequenceDiff";

const LABELS = { added: "Added", changed: "Changed", removed: "Removed" };
const marks = new ChangeMarkSet();

function rendered(text: string): HTMLElement {
  const body = document.createElement("div");
  body.append(renderMarkdownFragment(text));
  return body;
}

// What a reader would be told: each mark in document order, with the start of its text.
function marksAfter(oldText: string, newText: string): string[] {
  const body = rendered(newText);
  markChanges(marks, body, oldText, newText, LABELS);
  return changeMarks(marks, body).map((mark) => {
    const kind = mark.getAttribute("data-change");
    const text = (mark.textContent ?? "").trim().split("\n")[0]?.slice(0, 24) ?? "";
    return kind === "removed" ? `removed before ${nextText(mark)}` : `${kind}: ${text}`;
  });
}

function nextText(mark: Element): string {
  // Between two list items the wedge leads the later one.
  const next = mark.parentElement?.tagName === "LI" ? mark.parentElement : mark.nextElementSibling;
  return next ? (next.textContent ?? "").trim().split("\n")[0]?.slice(0, 24) || "?" : "end";
}

const section = (name: string, body = `Text of ${name} with a few words.`) => `## ${name}\n\n${body}\n`;
const DOC = [section("Alpha"), section("Beta"), section("Gamma"), section("Delta")].join("\n");
const LIST = Array.from({ length: 12 }, (_, i) => `- item number ${i + 1}`).join("\n") + "\n";

describe("marks after a reload", () => {
  it.each<[string, string, string, string[]]>([
    ["identical texts", DOC, DOC, []],
    ["a paragraph inserted at the top", DOC, `New opening words.\n\n${DOC}`, ["added: New opening words."]],
    ["a paragraph appended at the end", DOC, `${DOC}\nA closing note.\n`, ["added: A closing note."]],
    [
      "a paragraph inserted between sections",
      DOC,
      DOC.replace("## Gamma", "An inserted paragraph.\n\n## Gamma"),
      ["added: An inserted paragraph."],
    ],
    [
      "one item of a long list edited",
      `Intro.\n\n${LIST}`,
      `Intro.\n\n${LIST.replace("item number 7", "item number seven")}`,
      ["changed: item number seven"],
    ],
    [
      "one item of a tight list deleted",
      `Intro.\n\n${LIST}`,
      `Intro.\n\n${LIST.replace("- item number 7\n", "")}`,
      ["removed before item number 8"],
    ],
    ["a nested item deleted from its item", "- one\n  - inner\n- two\n", "- one\n- two\n", ["changed: one"]],
    [
      "two sections swapped",
      DOC,
      [section("Alpha"), section("Gamma"), section("Beta"), section("Delta")].join("\n"),
      [],
    ],
    ["the last block deleted", `${DOC}\nLast words.\n`, DOC, ["removed before end"]],
    [
      "a whole section deleted",
      DOC,
      [section("Alpha"), section("Gamma"), section("Delta")].join("\n"),
      ["removed before Gamma"],
    ],
    ["only trailing white space and blank lines changed", DOC, DOC.replaceAll(".\n", ".   \n\n\n"), []],
    ["the same text with CRLF line endings", DOC, DOC.replaceAll("\n", "\r\n"), []],
    [
      "a CRLF text with one paragraph edited",
      DOC.replaceAll("\n", "\r\n"),
      DOC.replace("Text of Beta", "Words of Beta").replaceAll("\n", "\r\n"),
      ["changed: Words of Beta with a few"],
    ],
    [
      "front matter edited",
      `---\ntitle: One\n---\n${DOC}`,
      `---\ntitle: Two\n---\n${DOC}`,
      ["changed: Front mattertitle: Two"],
    ],
    [
      "a table row edited",
      "| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\nAfter.\n",
      "| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 5 |\n\nAfter.\n",
      ["changed: a"],
    ],
    [
      "a paragraph rewritten in place",
      "Before.\n\nStatus: pending review.\n\nAfter.\n",
      "Before.\n\nEverything shipped yesterday.\n\nAfter.\n",
      ["changed: Everything shipped yeste"],
    ],
    [
      "one line of a paragraph deleted",
      "Before.\n\nfirst line\nsecond line\nthird line\n\nAfter.\n",
      "Before.\n\nfirst line\nthird line\n\nAfter.\n",
      ["changed: first line"],
    ],
    [
      "a paragraph replaced by an unrelated heading",
      "Before.\n\nSome words here.\n\nAfter.\n",
      "Before.\n\n## Other matters\n\nAfter.\n",
      ["added: Other matters", "removed before After."],
    ],
    [
      "a code fence edited",
      "```js\nlet a = 1;\nlet b = 2;\n```\n",
      "```js\nlet a = 1;\nlet b = 3;\n```\n",
      ["changed: let a = 1;"],
    ],
  ])("%s", (_, oldText, newText, expected) => {
    expect(marksAfter(oldText, newText)).toEqual(expected);
  });

  it("takes insert, edit and delete in one reload as exactly one mark each, in document order", () => {
    const before = `${section("Intro")}\n| k | v |\n|---|---|\n| a | 1 |\n| b | 2 |\n\n${section("Old")}\n${section("End")}`;
    const after = `${section("Intro")}\nA new paragraph.\n\n| k | v |\n|---|---|\n| a | 1 |\n| b | 3 |\n\n${section("End")}`;
    expect(marksAfter(before, after)).toEqual([
      "added: A new paragraph.",
      "changed: k",
      "removed before End",
    ]);
  });
});

describe("diffBlocks on its own", () => {
  it("marks nothing when no block covers the changed lines", () => {
    // Lines 1-2 are outside every block: a blank line and raw HTML, say.
    expect(
      diffBlocks("a\n\nx\nb", "a\n\ny\nb", [
        { start: 0, end: 1 },
        { start: 3, end: 4 },
      ]).changed.size,
    ).toBe(0);
  });

  it("gives the old source of a changed block for its words", () => {
    const diff = diffBlocks("intro\n\none two\nthree\n", "intro\n\none 2\nthree\n", [
      { start: 0, end: 1 },
      { start: 2, end: 4 },
    ]);
    expect([...diff.changed]).toEqual([[1, "changed"]]);
    expect(diff.oldSource.get(1)).toBe("one two\nthree");
  });

  it("still marks a rewrite too long to search line by line, block by block", () => {
    const old = Array.from({ length: MAX_LINE_EDITS + 10 }, (_, i) => `old ${i}\n`).join("\n");
    const kept = "kept paragraph";
    const fresh = Array.from({ length: MAX_LINE_EDITS + 10 }, (_, i) => `new ${i}\n`).join("\n");
    const blocks = [{ start: 0, end: 1 }];
    expect(diffBlocks(`${kept}\n\n${old}`, `${kept}\n\n${fresh}`, blocks).changed.size).toBe(0);
    const newText = `${fresh}\n${kept}`;
    const lines = newText.split("\n");
    const spans = lines.flatMap((line, i) => (line === "" ? [] : [{ start: i, end: i + 1 }]));
    const diff = diffBlocks(`${kept}\n\n${old}`, newText, spans);
    // The moved paragraph is found among the removed lines; the rest is new.
    expect(diff.changed.get(spans.length - 1)).toBeUndefined();
    expect(diff.changed.get(0)).toBeDefined();
  });
});

describe("diffSequences", () => {
  it.each<[string, number[], number[]]>([
    ["an insertion", [1, 2, 3], [1, 9, 2, 3]],
    ["a deletion", [1, 2, 3], [1, 3]],
    ["a replacement in the middle", [1, 2, 3, 4, 5], [1, 7, 8, 4, 5]],
    ["scattered edits", [1, 2, 3, 4, 5, 6, 7, 8], [0, 1, 3, 4, 9, 6, 8, 10]],
    ["nothing in common", [1, 2], [3, 4, 5]],
    ["from empty", [], [1, 2]],
  ])("%s: applying the hunks gives the new sequence", (_, before, after) => {
    const hunks = diffSequences(before, after, 100) ?? [];
    const rebuilt: number[] = [];
    let at = 0;
    for (const hunk of hunks) {
      rebuilt.push(...before.slice(at, hunk.oldStart), ...after.slice(hunk.newStart, hunk.newEnd));
      at = hunk.oldEnd;
    }
    rebuilt.push(...before.slice(at));
    expect(rebuilt).toEqual(after);
    // The script is the shortest: nothing both sides share is reported as changed.
    const edits = hunks.reduce((sum, h) => sum + h.oldEnd - h.oldStart + h.newEnd - h.newStart, 0);
    expect(edits).toBe(before.length + after.length - 2 * lcsLength(before, after));
  });

  it("gives up past its edit budget", () => {
    expect(diffSequences([1, 2, 3, 4], [5, 6, 7, 8], 3)).toBeNull();
  });
});

function lcsLength(a: number[], b: number[]): number {
  const row = new Array<number>(b.length + 1).fill(0);
  for (const x of a) {
    let diagonal = 0;
    for (let j = 1; j <= b.length; j += 1) {
      const up = row[j] ?? 0;
      row[j] = x === b[j - 1] ? diagonal + 1 : Math.max(up, row[j - 1] ?? 0);
      diagonal = up;
    }
  }
  return row[b.length] ?? 0;
}

describe("marking the rendered document", () => {
  it("wraps new words, leaves a named empty mark for removed ones, and clears back to the rendered text", () => {
    const oldText = "Intro.\n\nThe **quick** brown fox jumps over the dog.\n";
    const newText = "Intro.\n\nThe **quick** red fox jumps over the lazy dog.\n";
    const body = rendered(newText);
    const pristine = body.innerHTML;
    markChanges(marks, body, oldText, newText, LABELS);
    const paragraph = body.querySelector("p[data-change]") as HTMLElement;
    expect(paragraph.getAttribute("aria-description")).toBe("Changed");
    expect([...paragraph.querySelectorAll("ins.lumvar-word-change")].map((e) => e.textContent)).toEqual([
      "red",
      "lazy",
    ]);
    const removed = paragraph.querySelector("del.lumvar-word-change") as HTMLElement;
    expect(removed.textContent).toBe("");
    expect(removed.getAttribute("aria-label")).toBe("Removed: brown");
    // The reader's text is unchanged: marks add no characters.
    expect(paragraph.textContent).toBe("The quick red fox jumps over the lazy dog.");
    clearChanges(marks, body);
    expect(body.innerHTML).toBe(pristine);
  });

  it("puts a removal before a list, inside a later item, or after the list, and keeps first and last blocks", () => {
    const items = "- one\n- two\n- three\n";
    // Where the wedge went: its parent, what follows it, and which blocks keep their place as first or last.
    const cases: [string, string, string][] = [
      [`Intro.\n\nGone.\n\n${items}`, `Intro.\n\n${items}`, "DIV > UL"],
      [`${items}\nGone.\n`, items, "DIV > end, last: UL"],
      ["- one\n- gone\n- three\n", "- one\n- three\n", "LI three > text"],
      [`Gone.\n\n${DOC}`, DOC, "DIV > H2, first: H2"],
    ];
    for (const [oldText, newText, expected] of cases) {
      const body = rendered(newText);
      const pristine = body.innerHTML;
      markChanges(marks, body, oldText, newText, LABELS);
      const wedge = body.querySelector('[data-change="removed"]') as HTMLElement;
      const parent = wedge.parentElement as HTMLElement;
      const where = [
        `${parent === body ? "DIV" : `${parent.tagName} ${parent.textContent?.trim()}`} > ${wedge.nextElementSibling?.tagName ?? (wedge.nextSibling?.textContent?.trim() ? "text" : "end")}`,
        ...["first", "last"].flatMap((place) => {
          const kept = body.querySelector(`.lumvar-change-${place}`);
          return kept ? [`${place}: ${kept.tagName}`] : [];
        }),
      ].join(", ");
      expect(where).toBe(expected);
      expect(wedge.getAttribute("aria-label")).toBe("Removed");
      clearChanges(marks, body);
      expect(body.innerHTML).toBe(pristine);
    }
  });

  it("counts list items of a top-level list as blocks, and a fence by its code's lines", () => {
    const body = rendered("- a\n- b\n\n```\ncode\n```\n");
    expect(collectUnits(body).map((unit) => [unit.element.tagName, unit.span.start, unit.span.end])).toEqual([
      ["LI", 0, 1],
      ["LI", 1, 3],
      ["PRE", 3, 6],
    ]);
  });
});
