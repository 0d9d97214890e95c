// The marks one pane's comparison made, and the names and classes they carry.

/** The attribute a marked block or a removal wedge carries: "added", "changed" or "removed". */
export const CHANGE_ATTRIBUTE = "data-change";
export const REMOVED_CLASS = "lumvar-change-removed";
export const WORD_CHANGE_CLASS = "lumvar-word-change";

/** The marks' accessible names, in the UI's language. */
export interface ChangeLabels {
  readonly added: string;
  readonly changed: string;
  readonly removed: string;
}

/**
 * The marks one body's comparison made. A document may carry `data-change`
 * or the classes in its own raw HTML; only these are counted, visited and
 * cleared. Each pane keeps its own, so one pane's marks are never seen,
 * dropped or cleared by the other's.
 */
export class ChangeMarkSet {
  readonly own = new WeakSet<Element>();
  // Every element this set marked and has not cleared yet, so the marks are
  // found without a search of the whole page (a long document has tens of
  // thousands of elements; a reload marks a few).
  readonly placed = new Set<Element>();

  adopt(element: Element): void {
    this.own.add(element);
    this.placed.add(element);
  }

  /** Whether the element is a change mark the view made, not document markup that looks like one. */
  has(element: Element): boolean {
    return this.own.has(element);
  }

  /** A diagram drawn in place of a marked code block keeps its mark. */
  carry(from: Element, to: Element): void {
    if (!this.own.has(from)) return;
    for (const name of [CHANGE_ATTRIBUTE, "aria-description"]) {
      const value = from.getAttribute(name);
      if (value !== null) to.setAttribute(name, value);
    }
    this.adopt(to);
  }

  /** The elements marked inside the body that pass the test, in document order. */
  within(body: HTMLElement, test: (element: Element) => boolean): Element[] {
    const found: Element[] = [];
    for (const element of this.placed) {
      // Gone with a render or replaced by a pass: a mark of no page any more.
      if (body.isConnected && !element.isConnected) this.placed.delete(element);
      else if (this.own.has(element) && test(element) && body.contains(element)) found.push(element);
    }
    return found.sort((a, b) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
  }
}
