import {
  changeMarks,
  clearChanges,
  CURRENT_CLASS,
  liftWordMarks,
  markChanges,
  markWords,
  type WordMarks,
} from "./changeMarks";
import { ChangeMarkSet, type ChangeLabels } from "./markSet";
import { revealInScroller, stepIndex } from "../find/search";

/** What a pane header shows of the marks. */
export interface ChangeSnapshot {
  /** Marks in the document: blocks added or changed, and places where blocks were removed. */
  readonly count: number;
}

const NONE: ChangeSnapshot = { count: 0 };

/**
 * The change marks of one document view: which comparison the body shows,
 * the reader's place among the marks, and the word marks a search lifts
 * while it runs. Read by React as an external store.
 */
export class ChangeTracker {
  /** The marks this view made; no other view sees them. */
  readonly marks = new ChangeMarkSet();
  private body: HTMLElement | null = null;
  private scroller: HTMLElement | null = null;
  /** The texts the body's marks compare, or null when it shows none. */
  private shown: { readonly base: string; readonly text: string } | null = null;
  private words: WordMarks[] = [];
  private labels: ChangeLabels | null = null;
  private wordsLifted = false;
  private current = -1;
  private snapshot: ChangeSnapshot = NONE;
  private readonly listeners = new Set<() => void>();

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): ChangeSnapshot => this.snapshot;

  /** The scroller the steps move. */
  attach(scroller: HTMLElement | null): void {
    this.scroller = scroller;
  }

  /**
   * The body is about to be rendered again: the marks it has come out (blocks
   * the render keeps must not carry them) and go with the old content.
   */
  rendered(): void {
    if (this.shown && this.body) clearChanges(this.marks, this.body);
    this.shown = null;
    this.words = [];
    this.current = -1;
  }

  /**
   * Brings the marks in line with the comparison wanted: those of `base`
   * against `text` (the text the body shows), or none when `base` is null.
   * Nothing is done when the body already shows exactly that.
   */
  sync(body: HTMLElement, base: string | null, text: string, labels: ChangeLabels): void {
    const wanted = base !== null && base !== text ? { base, text } : null;
    if (body === this.body && sameComparison(this.shown, wanted)) return;
    if (this.shown && this.body) clearChanges(this.marks, this.body);
    this.body = body;
    this.shown = wanted;
    this.labels = labels;
    this.current = -1;
    this.words = wanted ? markChanges(this.marks, body, wanted.base, wanted.text, labels) : [];
    if (this.wordsLifted) liftWordMarks(this.marks, body);
    this.publish({ count: wanted ? changeMarks(this.marks, body).length : 0 });
  }

  /** A search is about to run over the text: the word marks step aside so matches are not cut at them. */
  liftWords(): void {
    if (this.wordsLifted) return;
    this.wordsLifted = true;
    if (this.body && this.words.length > 0) liftWordMarks(this.marks, this.body);
  }

  /** The search is over: the word marks come back. */
  restoreWords(): void {
    if (!this.wordsLifted) return;
    this.wordsLifted = false;
    if (this.labels && this.words.length > 0) markWords(this.marks, this.words, this.labels);
  }

  /**
   * Moves to the next (1) or previous (-1) mark, wrapping around, and
   * centres it. The first step goes from the reader's place: to the first
   * mark that starts in or below the view, or the last one above it.
   */
  step(direction: 1 | -1): void {
    const { body, scroller } = this;
    if (!body || !scroller || !body.isConnected) return;
    const marks = changeMarks(this.marks, body);
    if (marks.length === 0) return;
    marks[this.current]?.classList.remove(CURRENT_CLASS);
    this.current =
      this.current >= 0 && this.current < marks.length
        ? stepIndex(this.current, marks.length, direction)
        : firstFrom(marks, scroller, direction);
    const mark = marks[this.current] as HTMLElement;
    mark.classList.add(CURRENT_CLASS);
    revealInScroller(mark, scroller, "center");
  }

  private publish(snapshot: ChangeSnapshot): void {
    if (snapshot.count === this.snapshot.count) return;
    this.snapshot = snapshot;
    for (const listener of this.listeners) listener();
  }
}

function sameComparison(
  a: { readonly base: string; readonly text: string } | null,
  b: { readonly base: string; readonly text: string } | null,
): boolean {
  return a === b || (a !== null && b !== null && a.base === b.base && a.text === b.text);
}

function firstFrom(marks: readonly HTMLElement[], scroller: HTMLElement, direction: 1 | -1): number {
  const top = scroller.getBoundingClientRect().top;
  if (direction === 1) {
    const below = marks.findIndex((mark) => mark.getBoundingClientRect().top >= top);
    return below < 0 ? 0 : below;
  }
  const above = marks.findLastIndex((mark) => mark.getBoundingClientRect().top < top);
  return above < 0 ? marks.length - 1 : above;
}
