import { collectHeadings, currentHeadingIn, hasOutline, NO_HEADINGS, type OutlineEntry } from "./outline";
import { revealInScroller } from "../find/search";

/** What the outline panel shows. */
export interface OutlineSnapshot {
  readonly entries: readonly OutlineEntry[];
  /** The index of the current entry, or -1. */
  readonly current: number;
}

const EMPTY: OutlineSnapshot = { entries: [], current: -1 };

/**
 * The headings of the document a view shows and which of them the reader
 * is at, read by React as an external store.
 */
export class OutlineTracker {
  private elements: readonly HTMLElement[] = [];
  private snapshot: OutlineSnapshot = EMPTY;
  private readonly listeners = new Set<() => void>();

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): OutlineSnapshot => this.snapshot;

  /** Takes the headings of a freshly rendered body (none in plain-text mode); gives whether an outline exists. */
  collect(body: ParentNode | null): boolean {
    const found = body ? collectHeadings(body) : NO_HEADINGS;
    this.elements = found.elements;
    this.publish({ entries: found.entries, current: -1 });
    return hasOutline(found);
  }

  /** Finds the current heading again from where the headings sit in the scroller. */
  follow(scroller: HTMLElement | null): void {
    const current = scroller ? currentHeadingIn(scroller, this.elements) : -1;
    if (current !== this.snapshot.current) this.publish({ ...this.snapshot, current });
  }

  /** Brings the chosen heading to the scroller's top; false when there is no such heading. */
  select(index: number, scroller: HTMLElement | null): boolean {
    const heading = this.elements[index];
    if (!heading || !scroller) return false;
    revealInScroller(heading, scroller, "start");
    return true;
  }

  private publish(snapshot: OutlineSnapshot): void {
    this.snapshot = snapshot;
    for (const listener of this.listeners) listener();
  }
}
