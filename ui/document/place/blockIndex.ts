// The blocks of a body that can anchor the reader's place, in order, with their source lines: the lookup scrollPosition reads.
import type { BlockLookup, BlockRect } from "./scrollPosition";
import { readSourceLine, SOURCE_LINE, SOURCE_LINE_END } from "../markdown/sourceLines";

interface Candidates {
  readonly elements: HTMLElement[];
  readonly lines: number[];
}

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
  /** Per top-level block of the body, its elements that carry a line, as last read. */
  private known = new WeakMap<Element, Candidates>();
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
    const folded = Array.prototype.some.call(
      body.getElementsByTagName("details"),
      (details: HTMLDetailsElement) => !details.open,
    );
    for (const child of body.children) {
      const { found, delta } = this.candidatesOf(child);
      for (let i = 0; i < found.elements.length; i += 1) {
        const element = found.elements[i] as HTMLElement;
        const line = (found.lines[i] as number) + delta;
        if (element.offsetHeight <= 0) continue;
        if (folded && element.closest(INSIDE_CLOSED_DETAILS)) continue;
        // Lookups search the lines in order. Footnote definitions are shown at
        // the end but written anywhere, and raw HTML may carry any line at all:
        // a block earlier in the file than the one above it cannot anchor.
        if (line < (lines[lines.length - 1] ?? 0)) continue;
        elements.push(element);
        lines.push(line);
      }
    }
    this.elements = elements;
    this.lines = lines;
    this.hint = Math.min(Math.max(this.hint, 0), Math.max(elements.length - 1, 0));
  }

  /**
   * The elements of a top-level block that carry a line, in document order,
   * and how far their lines moved since they were read. A reload keeps the
   * nodes of unchanged blocks and moves all lines of one by the same amount,
   * so those are read again from the first alone; a block whose elements were
   * replaced (a diagram drawn, a formula typeset) is read anew.
   */
  private candidatesOf(child: Element): { found: Candidates; delta: number } {
    const known = this.known.get(child);
    if (known && known.elements.every((element) => child.contains(element))) {
      const first = known.elements[0];
      if (!first) return { found: known, delta: 0 };
      const line = readSourceLine(first, SOURCE_LINE);
      if (line !== null) return { found: known, delta: line - (known.lines[0] as number) };
    }
    const found: Candidates = { elements: [], lines: [] };
    const add = (element: Element) => {
      const line = readSourceLine(element, SOURCE_LINE);
      if (line === null) return;
      found.elements.push(element as HTMLElement);
      found.lines.push(line);
    };
    if (child.hasAttribute(SOURCE_LINE)) add(child);
    for (const element of child.querySelectorAll(`[${SOURCE_LINE}]`)) add(element);
    this.known.set(child, found);
    return { found, delta: 0 };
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
