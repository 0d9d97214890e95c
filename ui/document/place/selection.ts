import { readSourceLine, SOURCE_LINE, SOURCE_LINE_END } from "../markdown/sourceLines";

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
 * Whether the range takes any of the element's content. A range that merely
 * touches an element's edge intersects it too: a triple-clicked paragraph
 * ends at the start of the next block, which must not come along.
 */
function covers(range: Range, element: Element): boolean {
  if (!range.intersectsNode(element)) return false;
  const own = element.ownerDocument.createRange();
  own.selectNodeContents(element);
  const shared = range.cloneRange();
  if (shared.compareBoundaryPoints(Range.START_TO_START, own) < 0)
    shared.setStart(own.startContainer, own.startOffset);
  if (shared.compareBoundaryPoints(Range.END_TO_END, own) > 0) shared.setEnd(own.endContainer, own.endOffset);
  if (shared.collapsed) return false;
  if (shared.toString().trim() !== "") return true;
  // Pictures and diagrams have no text but are content all the same.
  return shared.cloneContents().querySelector("img, svg, hr") !== null;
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
    if (!covers(range, element)) continue;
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
