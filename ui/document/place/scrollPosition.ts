// A reader's place in a document, and the arithmetic that carries it across
// re-renders, reloads, other documents and restarts. Nothing here touches the
// page except captureScrollPosition, which reads the few rectangles it needs.

/** Where a reader was in a document: a ratio plus an anchor in the source. */
export interface ScrollPosition {
  /** Scroll offset over the maximum scroll offset; 0 when the document does not scroll. */
  readonly ratio: number;
  /** `data-source-line` of the block at the viewport's top edge. */
  readonly line: number | null;
  /** `data-source-line-end` of that block. */
  readonly endLine: number | null;
  /** How far the block's top lies above the viewport's top edge, in CSS pixels. */
  readonly offset: number;
  /** The block's height when the position was taken, in CSS pixels. */
  readonly blockH: number;
  /** The view was scrolled to the very top: it stays there. */
  readonly atTop: boolean;
  /** The view was at the end: it stays at the end however much the document grows. */
  readonly atTail: boolean;
}

export const defaultScrollPosition = (): ScrollPosition => ({
  ratio: 0,
  line: null,
  endLine: null,
  offset: 0,
  blockH: 0,
  atTop: true,
  atTail: false,
});

const isFiniteNumber = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);

/** The largest offset the scroller can take; 0 when it does not scroll. */
export const maxScroll = (scrollHeight: number, clientHeight: number): number =>
  Math.max(scrollHeight - clientHeight, 0);

/** A block's vertical extent in window coordinates. */
export interface BlockRect {
  readonly top: number;
  readonly bottom: number;
}

/** The block at the top edge and how far into it the edge lies. */
export interface BlockAtTop {
  readonly index: number;
  readonly offset: number;
}

/**
 * The innermost block starting at or above `y`. When `y` falls in a gap
 * between blocks, the next block is taken with offset 0.
 *
 * Block tops never decrease in document order (a nested block starts at or
 * below its parent), so the last block starting at or above the edge is found
 * by galloping from the hint and then halving: a capture while scrolling reads
 * the two or three blocks around the hint, and one after a jump across the
 * whole document a few dozen, never the whole index.
 */
export function findBlockAtTop(
  count: number,
  rectOf: (index: number) => BlockRect,
  y: number,
  hint: unknown,
): BlockAtTop | null {
  if (count <= 0) return null;
  const start = isFiniteNumber(hint) ? Math.trunc(hint) : 0;
  const from = Math.min(Math.max(start, 0), count - 1);
  const startsAbove = (i: number) => rectOf(i).top <= y;
  // Bracket the answer: `above` starts at or above the edge (-1: none does),
  // `below` starts below it (count: none does).
  let above: number;
  let below: number;
  if (startsAbove(from)) {
    above = from;
    below = from + 1;
    for (let step = 1; below < count && startsAbove(below); step *= 2) {
      above = below;
      below = Math.min(above + step * 2, count);
    }
  } else {
    below = from;
    above = from - 1;
    for (let step = 1; above >= 0 && !startsAbove(above); step *= 2) {
      below = above;
      above = Math.max(below - step * 2, -1);
    }
  }
  while (below - above > 1) {
    const mid = (above + below) >> 1;
    if (startsAbove(mid)) above = mid;
    else below = mid;
  }
  const i = Math.max(above, 0);
  const rect = rectOf(i);
  const height = rect.bottom - rect.top;
  if (rect.top > y) return { index: i, offset: 0 };
  if (rect.bottom > y) return { index: i, offset: Math.min(y - rect.top, height - 1) };
  if (i + 1 < count) return { index: i + 1, offset: 0 };
  return { index: i, offset: Math.max(height - 1, 0) };
}

/** The last block whose line is at most `line`; exact when the lines are equal. */
export function findBlockForLine(
  lines: readonly number[],
  line: unknown,
): { readonly index: number; readonly exact: boolean } | null {
  if (!isFiniteNumber(line) || lines.length === 0 || (lines[0] ?? 0) > line) return null;
  let low = 0;
  let high = lines.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if ((lines[mid] ?? 0) <= line) low = mid;
    else high = mid - 1;
  }
  return { index: low, exact: lines[low] === line };
}

/** An offset into a block whose height changed: unchanged while it fits, else scaled down in proportion. */
export function scaleOffset(offset: unknown, oldHeight: unknown, newHeight: unknown): number {
  const height = isFiniteNumber(newHeight) && newHeight > 0 ? newHeight : 0;
  if (!isFiniteNumber(offset) || offset <= 0) return 0;
  if (offset < height) return offset;
  const last = Math.max(height - 1, 0);
  if (isFiniteNumber(oldHeight) && oldHeight > 0) return Math.min((offset * height) / oldHeight, last);
  return last;
}

/**
 * A source line carried across an edit of the text: lines before the first
 * difference stay, lines after the last one move by the change in line count,
 * and a line inside the changed region has no counterpart (null).
 */
export function remapLine(oldText: string, newText: string, line: unknown): number | null {
  if (!isFiniteNumber(line) || line < 0) return null;
  if (oldText === newText) return line;
  const before = oldText.split("\n");
  const after = newText.split("\n");
  const shorter = Math.min(before.length, after.length);
  let prefix = 0;
  while (prefix < shorter && before[prefix] === after[prefix]) prefix += 1;
  let suffix = 0;
  while (suffix < shorter - prefix && before[before.length - 1 - suffix] === after[after.length - 1 - suffix])
    suffix += 1;
  if (line < prefix) return line;
  if (line >= before.length - suffix) return line + (after.length - before.length);
  return null;
}

/** A position whose anchor lines are carried across an edit; the anchor is dropped when its block was edited. */
export function remapPosition(position: ScrollPosition, oldText: string, newText: string): ScrollPosition {
  const line = remapLine(oldText, newText, position.line);
  const endLine =
    line === null || position.endLine === null ? null : position.endLine + (line - (position.line ?? 0));
  return { ...position, line, endLine };
}

/** What the scroller and the index read at capture time. */
export interface CaptureSource {
  readonly scrollTop: number;
  readonly scrollHeight: number;
  readonly clientHeight: number;
  /** The scroller's top edge in window coordinates. */
  readonly top: number;
}

/** The block index as capture and restore read it. */
export interface BlockLookup {
  readonly count: number;
  /** Where the walk starts; the index of the anchor found most recently. */
  hint: number;
  rectOf(index: number): BlockRect;
  lineOf(index: number): number;
  endLineOf(index: number): number | null;
}

/** The reader's place as the scroller and the block index show it now; the hint follows the anchor. */
export function captureScrollPosition(source: CaptureSource, blocks: BlockLookup): ScrollPosition {
  const max = maxScroll(source.scrollHeight, source.clientHeight);
  const offsetNow = source.scrollTop;
  const atTop = offsetNow <= 0;
  const tailBand = Math.max(32, 0.05 * source.clientHeight);
  const atTail = !atTop && max > 0 && max - offsetNow <= tailBand;
  const position = {
    ratio: max > 0 ? Math.min(Math.max(offsetNow / max, 0), 1) : 0,
    line: null as number | null,
    endLine: null as number | null,
    offset: 0,
    blockH: 0,
    atTop,
    atTail,
  };
  if (atTop || atTail) return position;
  const found = findBlockAtTop(blocks.count, (i) => blocks.rectOf(i), source.top, blocks.hint);
  if (!found) return position;
  blocks.hint = found.index;
  const rect = blocks.rectOf(found.index);
  return {
    ...position,
    line: blocks.lineOf(found.index),
    endLine: blocks.endLineOf(found.index),
    offset: found.offset,
    blockH: rect.bottom - rect.top,
  };
}

/** The anchor block as found at restore time. */
export interface RestoreAnchor {
  readonly exact: boolean;
  /** The scroll offset that puts the block's top at the viewport's top edge. */
  readonly blockTopOffset: number;
  readonly blockHeight: number;
}

/**
 * The scroll offset a restore aims for, before clamping, and whether the
 * anchor was trusted. An anchor is trusted fully only while the same file stays
 * in view; one from another document or a saved session must agree with the
 * ratio to within three screen heights.
 */
export function restoreTarget(
  position: ScrollPosition,
  max: number,
  clientHeight: number,
  anchor: RestoreAnchor | null,
  sameFile: boolean,
): { readonly target: number; readonly anchored: boolean } {
  if (position.atTail) return { target: max, anchored: false };
  if (position.atTop) return { target: 0, anchored: false };
  const byRatio = position.ratio * max;
  if (position.line === null || !anchor) return { target: byRatio, anchored: false };
  const into = anchor.exact ? scaleOffset(position.offset, position.blockH, anchor.blockHeight) : 0;
  const target = anchor.blockTopOffset + into;
  const trusted = (anchor.exact && sameFile) || Math.abs(target - byRatio) <= 3 * clientHeight;
  return Number.isFinite(target) && trusted
    ? { target, anchored: true }
    : { target: byRatio, anchored: false };
}

/**
 * A scroll target brought into range and rounded to the whole pixel the
 * scroller keeps, so a restored offset is off by half a pixel at most;
 * anything that is not a finite number counts as 0.
 */
export const clampScroll = (target: number, max: number): number =>
  Number.isFinite(target) ? Math.min(Math.max(Math.round(target), 0), max) : 0;

// Stored reading positions come back from a file anyone may have edited, so
// every field is checked on its own and a bad one falls back to its default.

const finiteOr = (value: unknown, fallback: number): number => (isFiniteNumber(value) ? value : fallback);

const clampRatio = (value: unknown): number => Math.min(Math.max(finiteOr(value, 0), 0), 1);

const lineOrNull = (value: unknown): number | null =>
  isFiniteNumber(value) && value >= 0 ? Math.floor(value) : null;

const nonNegative = (value: unknown): number => Math.max(finiteOr(value, 0), 0);

/** A stored position record, or null when the value is no record at all. */
export function parseScrollPosition(value: unknown): ScrollPosition | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const stored = value as Record<string, unknown>;
  return {
    ratio: clampRatio(stored.ratio),
    line: lineOrNull(stored.line),
    endLine: lineOrNull(stored.endLine),
    offset: nonNegative(stored.offset),
    blockH: nonNegative(stored.blockH),
    atTop: stored.atTop === true,
    atTail: stored.atTail === true,
  };
}

/** The default position at a bare ratio; at the top when the ratio is 0. */
export function scrollPositionFromRatio(value: unknown): ScrollPosition {
  const ratio = clampRatio(value);
  return { ...defaultScrollPosition(), ratio, atTop: ratio === 0 };
}
