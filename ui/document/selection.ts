import { readSourceLine, SOURCE_LINE, SOURCE_LINE_END } from "./sourceLines";

/**
 * The lines [from, to) of a text. Lines end at "\n" alone (a "\r" stays with
 * its line) and each line taken keeps its "\n". Empty when the text has
 * fewer than `from` lines.
 */
export function sliceSourceLines(text: string, from: number, to: number): string {
  const start = lineStart(text, 0, from);
  if (start < 0) return "";
  const end = lineStart(text, start, to - from);
  return text.slice(start, end < 0 ? text.length : end);
}

// The offset just past `count` line feeds from `at`, or -1 when the text runs out first.
function lineStart(text: string, at: number, count: number): number {
  let offset = at;
  for (let i = 0; i < count; i += 1) {
    const feed = text.indexOf("\n", offset);
    if (feed < 0) return -1;
    offset = feed + 1;
  }
  return offset;
}

/**
 * The Markdown source behind a selection in a rendered document: every block
 * the range touches or lies inside contributes its lines, so a selection
 * inside a list item copies the whole list, inside a cell the whole table.
 */
export function selectionToMarkdown(
  body: Element,
  source: string,
  range: Range,
  selectedText: string,
): string {
  if (body.querySelector(":scope > pre.lumvar-plain")) return selectedText;
  let from = Infinity;
  let to = -Infinity;
  for (const element of body.querySelectorAll(`[${SOURCE_LINE}]`)) {
    if (!range.intersectsNode(element)) continue;
    const start = readSourceLine(element, SOURCE_LINE);
    const end = readSourceLine(element, SOURCE_LINE_END);
    if (start !== null) from = Math.min(from, start);
    if (end !== null) to = Math.max(to, end);
  }
  if (!Number.isFinite(from) || !Number.isFinite(to) || to <= from) {
    return selectedText !== "" ? selectedText : source;
  }
  return sliceSourceLines(source, from, to).trimEnd() + "\n";
}
