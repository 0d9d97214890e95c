import type { BlockLookup, BlockRect } from "./scrollPosition";
import { readSourceLine, SOURCE_LINE, SOURCE_LINE_END } from "./sourceLines";

const CLOSED_DETAILS = "details:not([open])";
const INSIDE_CLOSED_DETAILS = "details:not([open]) > :not(summary)";

/**
 * The rendered blocks that can anchor a reading position: every element of
 * the body with a numeric `data-source-line` and a height above 0, in
 * document order, beside their lines. Blocks inside a closed `details` drop
 * out until it opens and the index is rebuilt, and so do blocks whose line
 * comes before that of a block above them.
 */
export class BlockIndex implements BlockLookup {
  private elements: HTMLElement[] = [];
  private lines: number[] = [];
  /** The list index of the anchor found most recently; kept across rebuilds. */
  hint = 0;

  get count(): number {
    return this.elements.length;
  }

  /** The lines of the indexed blocks, non-decreasing. */
  get sourceLines(): readonly number[] {
    return this.lines;
  }

  rebuild(body: HTMLElement): void {
    const elements: HTMLElement[] = [];
    const lines: number[] = [];
    // WebKit lays out a closed `details`' content without showing it, so its
    // blocks keep their heights; they are left out by where they sit instead.
    const folded = body.querySelector(CLOSED_DETAILS) !== null;
    for (const element of body.querySelectorAll<HTMLElement>(`[${SOURCE_LINE}]`)) {
      const line = readSourceLine(element, SOURCE_LINE);
      if (line === null || element.offsetHeight <= 0) continue;
      if (folded && element.closest(INSIDE_CLOSED_DETAILS)) continue;
      // Lookups search the lines in order. Footnote definitions are shown at
      // the end but written anywhere, and raw HTML may carry any line at all:
      // a block earlier in the file than the one above it cannot anchor.
      if (line < (lines[lines.length - 1] ?? 0)) continue;
      elements.push(element);
      lines.push(line);
    }
    this.elements = elements;
    this.lines = lines;
    this.hint = Math.min(Math.max(this.hint, 0), Math.max(elements.length - 1, 0));
  }

  element(index: number): HTMLElement | undefined {
    return this.elements[index];
  }

  rectOf(index: number): BlockRect {
    const rect = this.elements[index]?.getBoundingClientRect();
    return rect ? { top: rect.top, bottom: rect.bottom } : { top: 0, bottom: 0 };
  }

  lineOf(index: number): number {
    return this.lines[index] ?? 0;
  }

  endLineOf(index: number): number | null {
    const element = this.elements[index];
    return element ? readSourceLine(element, SOURCE_LINE_END) : null;
  }
}
