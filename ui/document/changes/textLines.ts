import { diffSequences, type Hunk } from "./sequenceDiff";

/** The offsets at which the text's lines start. */
export function lineStarts(text: string): number[] {
  const starts = [0];
  for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) starts.push(at + 1);
  return starts;
}

/**
 * The lines of a text, cut out only when asked for. Splitting a megabyte into
 * tens of thousands of strings costs more than everything a small edit needs
 * to compare, so a line is made from the text on first use and kept.
 *
 * `at(i)` is the line as compared: no "\r" and no trailing white space.
 */
export class TextLines {
  readonly length: number;
  /** Offset of each line's first character; one more entry, one past the end, closes the last line. */
  private readonly starts: Int32Array;
  private readonly compared: (string | undefined)[];

  constructor(readonly text: string) {
    const starts = lineStarts(text);
    starts.push(text.length + 1);
    this.starts = new Int32Array(starts);
    this.length = starts.length - 1;
    this.compared = new Array<string | undefined>(this.length);
  }

  /** The line as compared, or "" past the end. */
  at(line: number): string {
    if (line < 0 || line >= this.length) return "";
    let value = this.compared[line];
    if (value === undefined) {
      value = trimmedEnd(this.text.slice(this.starts[line], (this.starts[line + 1] as number) - 1));
      this.compared[line] = value;
    }
    return value;
  }

  /** Lines [from, to) as compared. */
  slice(from: number, to: number): string[] {
    const lines: string[] = [];
    for (let line = Math.max(from, 0); line < Math.min(to, this.length); line += 1) lines.push(this.at(line));
    return lines;
  }

  /** Lines [from, to) as written, without their "\r", joined by "\n". */
  source(from: number, to: number): string {
    const end = Math.min(to, this.length);
    if (from >= end) return "";
    const text = this.text.slice(this.starts[from], (this.starts[end] as number) - 1);
    return text.includes("\r") ? text.replace(/\r(?=\n|$)/g, "") : text;
  }

  /**
   * The text cut after each blank line: runs of lines that end at one (or at
   * the end of the text), as strings with the first line of each run.
   */
  paragraphs(): { readonly texts: string[]; readonly firstLines: number[] } {
    const texts: string[] = [];
    const firstLines: number[] = [];
    let first = 0;
    for (let line = 0; line < this.length; line += 1) {
      const start = this.starts[line] as number;
      const length = (this.starts[line + 1] as number) - 1 - start;
      const blank = length === 0 || (length === 1 && this.text.charCodeAt(start) === 13);
      if (!blank && line < this.length - 1) continue;
      texts.push(this.text.slice(this.starts[first], this.starts[line + 1]));
      firstLines.push(first);
      first = line + 1;
    }
    firstLines.push(this.length);
    return { texts, firstLines };
  }
}

// Most lines end in a letter or punctuation; only those ending in white space are cut.
function trimmedEnd(line: string): string {
  const last = line.charCodeAt(line.length - 1);
  return last === 32 || last === 9 || last === 13 || last === 160 || last === 12288 ? line.trimEnd() : line;
}

/**
 * The differing lines of two texts as hunks, or null past `maxEdits` line
 * insertions and deletions. Paragraphs are compared whole first, as strings,
 * so a few edits in a long document cut out and compare the lines of only
 * the paragraphs they touched; within those, lines are compared as
 * `TextLines.at` gives them.
 */
export function lineHunks(before: TextLines, after: TextLines, maxEdits: number): Hunk[] | null {
  const old = before.paragraphs();
  const now = after.paragraphs();
  const rough = diffSequences(old.texts, now.texts, maxEdits);
  if (!rough) return diffSequences(before.slice(0, before.length), after.slice(0, after.length), maxEdits);
  const hunks: Hunk[] = [];
  let budget = maxEdits;
  for (const region of rough) {
    const oldStart = old.firstLines[region.oldStart] as number;
    const oldEnd = old.firstLines[region.oldEnd] as number;
    const newStart = now.firstLines[region.newStart] as number;
    const newEnd = now.firstLines[region.newEnd] as number;
    const fine = diffSequences(before.slice(oldStart, oldEnd), after.slice(newStart, newEnd), budget);
    if (!fine) return null;
    for (const hunk of fine) {
      budget -= hunk.oldEnd - hunk.oldStart + hunk.newEnd - hunk.newStart;
      hunks.push({
        oldStart: oldStart + hunk.oldStart,
        oldEnd: oldStart + hunk.oldEnd,
        newStart: newStart + hunk.newStart,
        newEnd: newStart + hunk.newEnd,
      });
    }
  }
  return hunks;
}
