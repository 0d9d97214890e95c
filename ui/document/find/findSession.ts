import { clearHighlights, highlightMatches, revealInScroller, stepIndex } from "./search";

/** What the find bar shows of a search. */
export interface FindSnapshot {
  readonly count: number;
  readonly index: number;
  /** The trimmed query the hits were found for; "" while nothing is searched. */
  readonly searched: string;
}

/** Other marks in the text, which split it where a match may run across: they step aside while hits are shown. */
export interface TextMarks {
  liftWords(): void;
  restoreWords(): void;
}

const CURRENT = "current";
const IDLE: FindSnapshot = { count: 0, index: 0, searched: "" };

/**
 * The hits of one document view and the reader's place among them. It lives
 * as long as the view, across documents and across closing the bar, and is
 * read by React as an external store.
 */
export class FindSession {
  private hits: HTMLElement[] = [];
  private index = 0;
  /** The trimmed query of the last search with the bar open. */
  private lastQuery = "";
  private snapshot: FindSnapshot = IDLE;
  private readonly listeners = new Set<() => void>();

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): FindSnapshot => this.snapshot;

  /**
   * Searches the body afresh: the old hits go, the query (trimmed, and only
   * while the bar is open) is marked anew. A new query starts at its first
   * hit and scrolls to it; the same query again (a reload, another
   * document) keeps the index, capped, and leaves the reader where they are.
   */
  run(
    body: HTMLElement,
    query: string,
    open: boolean,
    scroller: HTMLElement | null,
    marks?: TextMarks,
  ): void {
    clearHighlights(this.hits);
    this.hits = [];
    const trimmed = open ? query.trim() : "";
    if (trimmed === "") {
      marks?.restoreWords();
      // Closing keeps the last query in mind, so reopening on the same text
      // highlights from the first hit again without moving the reader.
      if (open) this.lastQuery = "";
      this.index = 0;
      this.publish(IDLE);
      return;
    }
    marks?.liftWords();
    this.hits = highlightMatches(body, trimmed);
    const count = this.hits.length;
    const changed = trimmed !== this.lastQuery;
    this.lastQuery = trimmed;
    this.index = changed ? 0 : Math.max(0, Math.min(this.index, count - 1));
    const current = this.hits[this.index];
    if (current) {
      current.classList.add(CURRENT);
      if (changed && scroller) revealInScroller(current, scroller, "center");
    }
    this.publish({ count, index: this.index, searched: trimmed });
  }

  /** Moves to the next (1) or previous (-1) hit, wrapping around, and scrolls it to the middle. */
  step(direction: 1 | -1, scroller: HTMLElement | null): void {
    const next = stepIndex(this.index, this.hits.length, direction);
    if (next < 0) return;
    this.hits[this.index]?.classList.remove(CURRENT);
    this.index = next;
    const hit = this.hits[next];
    if (hit) {
      hit.classList.add(CURRENT);
      if (scroller) revealInScroller(hit, scroller, "center");
    }
    this.publish({ ...this.snapshot, index: next });
  }

  /**
   * The body is about to be rendered again: its hits come out, so that
   * blocks the render keeps carry none from the last search.
   */
  forgetHits(): void {
    clearHighlights(this.hits);
    this.hits = [];
  }

  private publish(snapshot: FindSnapshot): void {
    this.snapshot = snapshot;
    for (const listener of this.listeners) listener();
  }
}
