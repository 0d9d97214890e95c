import type { Hunk } from "./sequenceDiff";
import { lineHunks, TextLines } from "./textLines";
import { listItemIndent, MoveFinder, overlap, sameKind, wordSet, type Piece } from "./blockMatch";

/** A rendered block's source: 0-based lines [start, end) of the new text. */
export interface BlockSpan {
  readonly start: number;
  readonly end: number;
}

export type BlockChange = "added" | "changed";

/** What an edit did to the blocks of the new text. */
export interface BlockDiff {
  /** Per block (by index into the spans given), how it changed; unchanged blocks are absent. */
  readonly changed: ReadonlyMap<number, BlockChange>;
  /**
   * Where old content vanished without a counterpart: each entry is the
   * index of the block the removal sits before (the block count when it
   * sits after the last block). Ascending, no duplicates.
   */
  readonly removedBefore: readonly number[];
  /** The old source of each changed block, for a closer look at its words. */
  readonly oldSource: ReadonlyMap<number, string>;
}

/** Above this many line insertions and deletions the edit script is not searched (see diffBlocks). */
export const MAX_LINE_EDITS = 1000;

/** Past this many new blocks in one place, blocks are paired with the removed ones in order, without comparing words. */
const MAX_BLOCKS_COMPARED = 200;

const EMPTY: BlockDiff = { changed: new Map(), removedBefore: [], oldSource: new Map() };

/**
 * Which blocks of the new text an edit added or changed, and where blocks
 * were removed. `blocks` are the new text's blocks in document order, not
 * overlapping; lines no block covers (blank lines, raw HTML) are never
 * marked.
 *
 * Lines are compared without their line ending and trailing white space, so
 * a file converted between CRLF and LF, or one that only lost trailing
 * spaces, has not changed; nor has one whose blank lines alone changed. A
 * block whose lines all reappear, in order, among the lines removed
 * elsewhere was moved and counts as unchanged. An edit too large to search
 * line by line (a rewrite) is matched block by block instead.
 */
export function diffBlocks(oldText: string, newText: string, blocks: readonly BlockSpan[]): BlockDiff {
  if (oldText === newText || blocks.length === 0) return EMPTY;
  const oldLines = new TextLines(oldText);
  const newLines = new TextLines(newText);
  const hunks = lineHunks(oldLines, newLines, MAX_LINE_EDITS) ?? [wholeMiddle(oldLines, newLines)];
  const meaningful = hunks.filter((hunk) => !onlyBlank(hunk, oldLines, newLines));
  if (meaningful.length === 0) return EMPTY;
  return new Classifier(oldLines, newLines, blocks, meaningful).run();
}

// The single hunk between the common ends, for when the edit script is too long to search.
function wholeMiddle(before: TextLines, after: TextLines): Hunk {
  let start = 0;
  while (start < before.length && start < after.length && before.at(start) === after.at(start)) start += 1;
  let tail = 0;
  while (
    tail < before.length - start &&
    tail < after.length - start &&
    before.at(before.length - 1 - tail) === after.at(after.length - 1 - tail)
  )
    tail += 1;
  return { oldStart: start, oldEnd: before.length - tail, newStart: start, newEnd: after.length - tail };
}

function onlyBlank(hunk: Hunk, oldLines: TextLines, newLines: TextLines): boolean {
  for (let i = hunk.oldStart; i < hunk.oldEnd; i += 1) if (oldLines.at(i) !== "") return false;
  for (let i = hunk.newStart; i < hunk.newEnd; i += 1) if (newLines.at(i) !== "") return false;
  return true;
}

class Classifier {
  private readonly changed = new Map<number, BlockChange>();
  private readonly oldSource = new Map<number, string>();
  private readonly removed = new Set<number>();
  /** Per new line, whether it is new; per old line, whether it was removed. */
  private readonly inserted: Uint8Array;
  private readonly deleted: Uint8Array;
  /** Per new line, the block covering it, or -1. */
  private readonly blockOf: Int32Array;
  /** Every removed piece, in old-line order. */
  private pieces: Piece[] = [];

  constructor(
    private readonly oldLines: TextLines,
    private readonly newLines: TextLines,
    private readonly blocks: readonly BlockSpan[],
    private readonly hunks: readonly Hunk[],
  ) {
    this.inserted = new Uint8Array(newLines.length);
    this.deleted = new Uint8Array(oldLines.length);
    for (const hunk of hunks) {
      this.inserted.fill(1, hunk.newStart, hunk.newEnd);
      this.deleted.fill(1, hunk.oldStart, hunk.oldEnd);
    }
    this.blockOf = new Int32Array(newLines.length).fill(-1);
    blocks.forEach((block, index) => {
      this.blockOf.fill(index, Math.max(block.start, 0), Math.min(block.end, newLines.length));
    });
  }

  run(): BlockDiff {
    const pieces = this.hunks.map((hunk) => this.piecesOf(hunk));
    this.pieces = pieces.flat();
    const touched = this.hunks.map((hunk) => this.touchedBy(hunk));
    // Moved blocks first, across all hunks: a block moved down is removed in
    // an earlier hunk than the one it reappears in.
    const finder = new MoveFinder(this.oldLines, this.deleted, this.pieces);
    const moved = new Set<number>();
    for (const block of touched.flat()) {
      const span = this.blocks[block] as BlockSpan;
      if (this.isWhollyNew(span) && finder.take(this.blockLines(span))) moved.add(block);
    }
    for (const [h, hunk] of this.hunks.entries()) {
      this.classifyHunk(hunk, pieces[h] ?? [], touched[h] ?? [], moved);
    }
    return {
      changed: this.changed,
      removedBefore: [...this.removed].sort((a, b) => a - b),
      oldSource: this.oldSource,
    };
  }

  /** The blocks a hunk's new lines touch, in order. */
  private touchedBy(hunk: Hunk): number[] {
    const touched: number[] = [];
    for (let line = hunk.newStart; line < hunk.newEnd; line += 1) {
      const block = this.blockOf[line] ?? -1;
      if (block >= 0 && this.newLines.at(line) !== "" && touched.at(-1) !== block) touched.push(block);
    }
    return touched;
  }

  private classifyHunk(
    hunk: Hunk,
    pieces: Piece[],
    touched: readonly number[],
    moved: ReadonlySet<number>,
  ): void {
    const fresh = new Set(
      touched.filter((block) => !moved.has(block) && this.isWhollyNew(this.blocks[block] as BlockSpan)),
    );
    // As many new blocks as removed pieces in one place: each replaced its
    // counterpart. So, near enough, in a rewrite of hundreds of blocks,
    // where comparing their words would cost more than it tells.
    const rewrite = fresh.size > MAX_BLOCKS_COMPARED;
    const inPlace = rewrite || fresh.size === pieces.filter((p) => !p.used).length;
    let piece = 0;
    for (const block of touched) {
      const span = this.blocks[block] as BlockSpan;
      if (moved.has(block)) continue;
      if (!fresh.has(block)) {
        if (!this.changed.has(block)) this.markChanged(block, this.oldCounterpart(span));
        // Removed lines that touched this block's own lines belonged to it.
        for (const p of this.adjoining(span)) p.used = true;
        continue;
      }
      // The next removed piece that looks like this block makes it an edit, not an addition.
      const match = this.pairFrom(pieces, piece, span, inPlace, !rewrite);
      if (match < 0) {
        this.changed.set(block, "added");
        continue;
      }
      for (let skipped = piece; skipped < match; skipped += 1)
        this.noteRemoval(pieces[skipped] as Piece, block);
      const paired = pieces[match] as Piece;
      paired.used = true;
      piece = match + 1;
      this.markChanged(block, this.oldLines.source(paired.start, paired.end));
    }
    if (hunk.newStart === hunk.newEnd) this.pureRemoval(hunk);
    const after = this.blockAtOrAfter(hunk.newEnd);
    for (let p = piece; p < pieces.length; p += 1) this.noteRemoval(pieces[p] as Piece, after);
  }

  // Lines removed at one place: an edit inside a block when they sat between
  // or beside its lines, else a removal between blocks.
  private pureRemoval(hunk: Hunk): void {
    const at = hunk.newStart;
    const inside = this.blockOf[at] ?? -1;
    const before = at > 0 ? (this.blockOf[at - 1] ?? -1) : -1;
    for (const block of new Set([inside, before])) {
      if (block < 0) continue;
      const span = this.blocks[block] as BlockSpan;
      const owned = this.adjoining(span).filter((p) => !p.used);
      if (owned.length === 0) continue;
      for (const p of owned) p.used = true;
      if (!this.changed.has(block)) this.markChanged(block, this.oldCounterpart(span));
    }
  }

  private noteRemoval(piece: Piece, beforeBlock: number): void {
    if (piece.used) return;
    piece.used = true;
    this.removed.add(beforeBlock);
  }

  private markChanged(block: number, oldSource: string): void {
    this.changed.set(block, "changed");
    this.oldSource.set(block, oldSource);
  }

  /** The removed old lines, cut at blank lines into pieces. */
  private piecesOf(hunk: Hunk): Piece[] {
    const pieces: Piece[] = [];
    let start = -1;
    for (let line = hunk.oldStart; line <= hunk.oldEnd; line += 1) {
      const isBlank = line === hunk.oldEnd || this.oldLines.at(line) === "";
      if (!isBlank && start < 0) start = line;
      if (isBlank && start >= 0) {
        pieces.push({ start, end: line, used: false });
        start = -1;
      }
    }
    return pieces;
  }

  private isWhollyNew(span: BlockSpan): boolean {
    for (let line = span.start; line < span.end && line < this.newLines.length; line += 1) {
      if (this.newLines.at(line) !== "" && !this.inserted[line]) return false;
    }
    return true;
  }

  private blockLines(span: BlockSpan): string[] {
    const lines = this.newLines.slice(span.start, Math.min(span.end, this.newLines.length));
    while (lines.length > 0 && lines.at(-1) === "") lines.pop();
    return lines;
  }

  // Pairs a wholly new block with one of the next few removed pieces of its
  // kind: the very next one when the place holds as many of each, else one
  // that shares enough of its words (unless words are not to be compared).
  private pairFrom(
    pieces: Piece[],
    from: number,
    span: BlockSpan,
    inPlace: boolean,
    byWords: boolean,
  ): number {
    let words: Set<string> | null = null;
    for (let p = from; p < pieces.length && p < from + 8; p += 1) {
      const piece = pieces[p] as Piece;
      if (piece.used || !sameKind(this.firstOld(piece), this.firstNew(span))) continue;
      if (inPlace && p === from) return p;
      if (!byWords) continue;
      words ??= wordSet(this.newText(span));
      if (overlap(words, wordSet(this.oldLines.slice(piece.start, piece.end).join("\n"))) >= 0.3) return p;
    }
    return -1;
  }

  private newText(span: BlockSpan): string {
    return this.newLines.slice(span.start, span.end).join("\n");
  }

  private firstOld(piece: Piece): string {
    return this.oldLines.at(piece.start);
  }

  private firstNew(span: BlockSpan): string {
    return this.newLines.at(span.start);
  }

  /**
   * The removed pieces that belonged to a block that kept some of its lines:
   * they lay between its kept lines, or right beside the first or last of
   * them with no blank line between. The pieces are in old-line order, so
   * they are found by a binary search, not a walk over all of them.
   */
  private adjoining(span: BlockSpan): Piece[] {
    const kept = this.keptRange(span);
    if (!kept) return [];
    const [first, last] = kept;
    // Nothing right before an item's own marker line belongs to the item.
    const opensItem = !this.inserted[span.start] && listItemIndent(this.firstNew(span)) >= 0;
    let low = 0;
    let high = this.pieces.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if ((this.pieces[mid] as Piece).end < first) low = mid + 1;
      else high = mid;
    }
    const found: Piece[] = [];
    for (let i = low; i < this.pieces.length; i += 1) {
      const piece = this.pieces[i] as Piece;
      if (piece.start > last + 1) break;
      const between = piece.start > first && piece.end <= last;
      if (
        between ||
        (piece.end === first && !opensItem) ||
        (piece.start === last + 1 && !this.opensSibling(piece, span))
      )
        found.push(piece);
    }
    return found;
  }

  // In a tight list nothing but its marker parts one item from the next: a
  // removed piece that opens an item at the block's own depth or above was
  // an item of its own, not part of the one before it.
  private opensSibling(piece: Piece, span: BlockSpan): boolean {
    const item = listItemIndent(this.firstNew(span));
    const removed = listItemIndent(this.firstOld(piece));
    return item >= 0 && removed >= 0 && removed <= item;
  }

  /** The old lines of the block's first and last kept (not new, not blank) lines, or null when it kept none. */
  private keptRange(span: BlockSpan): [number, number] | null {
    const end = Math.min(span.end, this.newLines.length);
    const kept = (line: number) => this.newLines.at(line) !== "" && !this.inserted[line];
    let first = span.start;
    while (first < end && !kept(first)) first += 1;
    if (first >= end) return null;
    let last = end - 1;
    while (last > first && !kept(last)) last -= 1;
    return [this.oldLineOf(first), this.oldLineOf(last)];
  }

  // The old line a kept new line was matched with: it sits where the hunks before it leave it.
  private oldLineOf(line: number): number {
    let shift = 0;
    for (const hunk of this.hunks) {
      if (hunk.newEnd > line) break;
      shift = hunk.oldEnd - hunk.newEnd;
    }
    return line + shift;
  }

  /** The block's old source: its kept lines and the removed lines that belonged to it. */
  private oldCounterpart(span: BlockSpan): string {
    const kept = this.keptRange(span);
    if (!kept) return "";
    let [from, to] = [kept[0], kept[1] + 1];
    for (const piece of this.adjoining(span)) {
      from = Math.min(from, piece.start);
      to = Math.max(to, piece.end);
    }
    return this.oldLines.source(from, to);
  }

  private blockAtOrAfter(line: number): number {
    const index = this.blocks.findIndex((block) => block.start >= line);
    return index < 0 ? this.blocks.length : index;
  }
}
