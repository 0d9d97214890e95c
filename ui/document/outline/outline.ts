/** One heading of the document as the outline lists it. */
export interface OutlineEntry {
  /** 1 to 6, from the heading's tag. */
  readonly level: number;
  /** The heading element's text content. */
  readonly text: string;
}

/** The outline's entries and, parallel to them, the heading elements they stand for. */
export interface DocumentHeadings {
  readonly entries: readonly OutlineEntry[];
  readonly elements: readonly HTMLElement[];
}

export const MAX_OUTLINE_HEADINGS = 500;
/** A document with fewer headings has no outline. */
export const MIN_OUTLINE_HEADINGS = 2;
/** The reading line sits this far below the scroller's top edge; the heading at or above it is current. */
export const READING_LINE_OFFSET = 8;

export const NO_HEADINGS: DocumentHeadings = { entries: [], elements: [] };

/** The first MAX_OUTLINE_HEADINGS h1–h6 elements of the body, in document order. */
export function collectHeadings(body: ParentNode): DocumentHeadings {
  const elements = Array.from(body.querySelectorAll<HTMLElement>("h1, h2, h3, h4, h5, h6")).slice(
    0,
    MAX_OUTLINE_HEADINGS,
  );
  const entries = elements.map((element) => ({
    level: Number(element.localName.slice(1)),
    text: headingText(element),
  }));
  return { entries, elements };
}

// A typeset formula holds its glyphs twice over (as MathML and as styled
// text) and its TeX source once more; the outline names it by the source,
// as it was written.
function headingText(element: HTMLElement): string {
  if (!element.querySelector(".lumvar-math")) return element.textContent ?? "";
  const copy = element.cloneNode(true) as HTMLElement;
  for (const formula of copy.querySelectorAll(".lumvar-math")) {
    const source = formula.querySelector("annotation, .lumvar-math-source");
    if (source) formula.textContent = source.textContent;
  }
  return copy.textContent ?? "";
}

export const hasOutline = (headings: DocumentHeadings): boolean =>
  headings.entries.length >= MIN_OUTLINE_HEADINGS;

/**
 * The index of the current heading: the last one whose top lies at or above
 * the reading line, or the first when even that one lies below it; -1 with
 * no headings. `topOf` is asked in order and no further than the first
 * heading below the line, so a long outline costs only the headings above.
 */
export function currentHeadingIndex(count: number, topOf: (index: number) => number, line: number): number {
  if (count === 0) return -1;
  let current = 0;
  for (let index = 0; index < count; index += 1) {
    if (topOf(index) > line) break;
    current = index;
  }
  return current;
}

/** The current heading of a scroller, read from the heading elements' positions on screen. */
export function currentHeadingIn(scroller: Element, elements: readonly Element[]): number {
  const line = scroller.getBoundingClientRect().top + READING_LINE_OFFSET;
  return currentHeadingIndex(
    elements.length,
    (index) => elements[index]?.getBoundingClientRect().top ?? 0,
    line,
  );
}

/** The inline left padding of an entry: deeper headings sit further in. */
export const outlineIndent = (level: number): number => 8 + (level - 1) * 12;

/**
 * Scrolls `panel` the least that shows all of `item`: up to its top when it
 * lies above the visible area, down until its bottom shows when below.
 */
export function keepInView(panel: HTMLElement, item: HTMLElement): void {
  const panelTop = panel.getBoundingClientRect().top + panel.clientTop;
  const rect = item.getBoundingClientRect();
  const top = rect.top - panelTop + panel.scrollTop;
  const bottom = top + rect.height;
  if (top < panel.scrollTop) panel.scrollTop = top;
  else if (bottom > panel.scrollTop + panel.clientHeight) panel.scrollTop = bottom - panel.clientHeight;
}
