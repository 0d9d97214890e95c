// What a block comparison pairs: stretches of removed lines, moved blocks
// found among them, and the word and kind tests that pair old blocks with new.
import type { TextLines } from "./textLines";

/** A stretch of removed old lines with no blank line inside: roughly one old block. */
export interface Piece {
  readonly start: number;
  readonly end: number;
  /** Taken by a moved block, a changed block or a paired new block. */
  used: boolean;
}

/**
 * Finds a moved block among the removed lines: its lines, in order, as a run
 * of removed old lines that starts and ends on a piece's edges and whose
 * pieces nothing has taken yet. A block cut from the middle of an old one
 * was edited, not moved.
 */
export class MoveFinder {
  private readonly byFirstLine = new Map<string, Piece[]>();
  private readonly pieceAt = new Map<number, Piece>();

  constructor(
    private readonly oldLines: TextLines,
    private readonly deleted: Uint8Array,
    pieces: readonly Piece[],
  ) {
    for (const piece of pieces) {
      const id = oldLines.at(piece.start);
      this.byFirstLine.set(id, [...(this.byFirstLine.get(id) ?? []), piece]);
      for (let line = piece.start; line < piece.end; line += 1) this.pieceAt.set(line, piece);
    }
  }

  take(ids: readonly string[]): boolean {
    const first = ids[0];
    if (first === undefined) return false;
    for (const start of this.byFirstLine.get(first) ?? []) {
      const covered = this.run(start, ids);
      if (!covered) continue;
      for (const piece of covered) piece.used = true;
      return true;
    }
    return false;
  }

  // The pieces the run of `ids` from `start` covers, or null when it does not fit.
  private run(start: Piece, ids: readonly string[]): Set<Piece> | null {
    const covered = new Set<Piece>();
    for (const [i, id] of ids.entries()) {
      const line = start.start + i;
      if (this.oldLines.at(line) !== id || !this.deleted[line]) return null;
      const piece = this.pieceAt.get(line);
      if (piece?.used) return null;
      if (piece) covered.add(piece);
    }
    const last = this.pieceAt.get(start.start + ids.length - 1);
    return last && last.end === start.start + ids.length ? covered : null;
  }
}

// The indent of a list item's marker line, or -1 for a line that opens no item.
export function listItemIndent(line: string): number {
  const match = /^( *)(?:[-*+]|\d{1,9}[.)])(?:[ \t]|$)/.exec(line);
  return match ? (match[1] as string).length : -1;
}

export function wordSet(text: string): Set<string> {
  return new Set(text.toLowerCase().match(/[\p{L}\p{N}_]+/gu) ?? []);
}

// How much of the smaller word set the other shares.
export function overlap(a: Set<string>, b: Set<string>): number {
  const smaller = a.size <= b.size ? a : b;
  const larger = smaller === a ? b : a;
  if (smaller.size === 0) return larger.size === 0 ? 1 : 0;
  let shared = 0;
  for (const word of smaller) if (larger.has(word)) shared += 1;
  return shared / smaller.size;
}

// A heading stays a heading, a table a table, a fence a fence; anything else passes.
export function sameKind(oldLine: string, newLine: string): boolean {
  return kindOf(oldLine) === kindOf(newLine);
}

function kindOf(line: string): string {
  const text = line.trimStart();
  if (/^#{1,6}(\s|$)/.test(text)) return "heading";
  if (text.startsWith("|")) return "table";
  if (/^(```|~~~)/.test(text)) return "fence";
  return "text";
}
