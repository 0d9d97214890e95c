import { describe, expect, it } from "vitest";
import { renderMarkdown } from "../markdown/pipeline";
import { selectionToMarkdown, sliceSourceLines } from "./selection";

describe("sliceSourceLines", () => {
  it.each([
    ["a\nb\nc\n", 1, 2, "b\n"],
    ["a\nb\nc\n", 0, 3, "a\nb\nc\n"],
    ["a\nb\nc", 1, 9, "b\nc"],
    ["a\nb\nc", 3, 5, ""],
    ["a\nb\nc", 7, 9, ""],
    ["a\nb\nc", 2, 1, ""],
    ["a\r\nb\r\nc\r\n", 1, 2, "b\r\n"],
    ["", 0, 1, ""],
  ])("%j lines [%i, %i) give %j", (text, from, to, expected) => {
    expect(sliceSourceLines(text, from, to)).toBe(expected);
  });
});

const SOURCE = [
  "# Heading", //        0
  "", //                 1
  "First paragraph has", // 2
  "two lines.", //       3
  "", //                 4
  "- apple", //          5
  "- banana   ", //      6
  "", //                 7
  "| h | i |", //        8
  "|---|---|", //        9
  "| cherry | d |", //   10
  "", //                 11
  "Last.", //            12
].join("\n");

function renderedBody(source: string): HTMLElement {
  const body = document.createElement("div");
  body.innerHTML = renderMarkdown(source);
  document.body.replaceChildren(body);
  return body;
}

/** A range over `length` characters of the first text node equal to or containing `text`. */
function rangeIn(body: Element, text: string, length = text.length): Range {
  const walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const at = node.textContent?.indexOf(text) ?? -1;
    if (at < 0) continue;
    const range = document.createRange();
    range.setStart(node, at);
    range.setEnd(node, at + length);
    return range;
  }
  throw new Error(`no text ${text}`);
}

describe("selectionToMarkdown", () => {
  it.each([
    ["a few words in a paragraph", "has", "First paragraph has\ntwo lines.\n"],
    ["inside one list item copies the whole list", "banana", "- apple\n- banana\n"],
    ["inside a table cell copies the whole table", "cherry", "| h | i |\n|---|---|\n| cherry | d |\n"],
    ["the heading alone", "Heading", "# Heading\n"],
  ])("%s", (_name, text, expected) => {
    const body = renderedBody(SOURCE);
    expect(selectionToMarkdown(body, SOURCE, rangeIn(body, text), text)).toBe(expected);
  });

  it("spans from the first to the last block a range touches", () => {
    const body = renderedBody(SOURCE);
    const range = document.createRange();
    range.setStart(rangeIn(body, "two lines").startContainer, 0);
    range.setEnd(rangeIn(body, "apple").startContainer, 1);
    expect(selectionToMarkdown(body, SOURCE, range, "two lines.\na")).toBe(
      "First paragraph has\ntwo lines.\n\n- apple\n- banana\n",
    );
  });

  // A triple click selects a paragraph up to the start of the next block;
  // a drag may start at the very end of the block before.
  it.each([
    ["a paragraph up to the next heading", "# One\n\nPara text.\n\n## Two\n", "Para", "Two", "Para text.\n"],
    ["a heading up to the next paragraph", "# One\n\nPara text.\n", "One", "Para", "# One\n"],
    ["a list item up to the next paragraph", "- item\n\nAfter.\n", "item", "After", "- item\n"],
  ])("%s copies that block alone", (_name, source, from, upTo, expected) => {
    const body = renderedBody(source);
    const range = document.createRange();
    range.setStart(rangeIn(body, from).startContainer, 0);
    range.setEnd(rangeIn(body, upTo).startContainer, 0);
    expect(selectionToMarkdown(body, source, range, range.toString())).toBe(expected);
  });

  it("leaves out a block the range only starts at the end of", () => {
    const source = "Before.\n\nAfter text.\n";
    const body = renderedBody(source);
    const before = rangeIn(body, "Before.");
    const range = document.createRange();
    range.setStart(before.startContainer, "Before.".length);
    range.setEnd(rangeIn(body, "After").startContainer, 5);
    expect(selectionToMarkdown(body, source, range, "After")).toBe("After text.\n");
  });

  it("counts lines of the whole file under front matter", () => {
    const source = "---\ntitle: t\n---\n\nBody text\n";
    const body = renderedBody(source);
    expect(selectionToMarkdown(body, source, rangeIn(body, "Body"), "Body")).toBe("Body text\n");
  });

  it("falls back to the selected text, then to the whole source, without stamped blocks", () => {
    const source = "<div>\nraw html\n</div>\n";
    const body = renderedBody(source);
    expect(selectionToMarkdown(body, source, rangeIn(body, "raw"), "raw")).toBe("raw");
    expect(selectionToMarkdown(body, source, rangeIn(body, "raw"), "")).toBe(source);
  });

  // Raw HTML may write the attributes the engine stamps blocks with; only
  // the engine's count. Each case: raw HTML around "Forged", then what a
  // selection of that word copies (a block of raw HTML has no lines of its own).
  const INLINE = "Text <span DATA-SOURCE-LINE=40 data-source-line-end=49>Forged</span>";
  it.each([
    ["a block", '<p data-source-line="40" data-source-line-end="100000">Forged</p>', "Forged"],
    ["inline, unquoted and in capitals", INLINE, `${INLINE}\n`],
    [
      "after a value that names them",
      "<p title='data-source-line=1' data-source-line='40' data-source-line-end='99'>Forged</p>",
      "Forged",
    ],
  ])("a document's own source-line attributes in %s stand for nothing", (_name, html, copied) => {
    const source = `# Heading\n\n${html}\n\nLast.\n`;
    const body = renderedBody(source);
    expect(body.innerHTML).not.toMatch(/data-source-line(-end)?="(40|49|99|100000)"/);
    expect(selectionToMarkdown(body, source, rangeIn(body, "Forged"), "Forged")).toBe(copied);
  });

  it("keeps a document's attribute values that merely name the source lines", () => {
    const body = renderedBody("<p title='data-source-line=1'>x</p>\n");
    expect(body.querySelector("p")?.title).toBe("data-source-line=1");
  });

  it("ignores attributes that are not line numbers", () => {
    const body = renderedBody(SOURCE);
    body.querySelector("p")?.setAttribute("data-source-line", "two");
    expect(selectionToMarkdown(body, SOURCE, rangeIn(body, "has"), "has")).toBe("has");
  });

  it("copies the selected text as it is in plain-text mode", () => {
    const body = document.createElement("div");
    const pre = document.createElement("pre");
    pre.className = "lumvar-plain";
    pre.textContent = "# not rendered\nline";
    body.append(pre);
    document.body.replaceChildren(body);
    expect(selectionToMarkdown(body, pre.textContent, rangeIn(body, "not"), "not")).toBe("not");
  });
});
