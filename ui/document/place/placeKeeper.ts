// Keeps the reader's place in one body across renders, reloads and reflows: the bookkeeping around scrollPosition's arithmetic.
import { BlockIndex } from "./blockIndex";
import {
  captureScrollPosition,
  clampScroll,
  defaultScrollPosition,
  findBlockForLine,
  maxScroll,
  remapPosition,
  restoreTarget,
  type ScrollPosition,
} from "./scrollPosition";

/** What the keeper reads from the view at the moment it needs it. */
export interface PlaceKeeperHost {
  scroller(): HTMLElement | null;
  body(): HTMLElement | null;
  /** The position the application remembers for this path in this pane. */
  scrollPos(): ScrollPosition | undefined;
  report(position: ScrollPosition): void;
}

const DETACHED: PlaceKeeperHost = {
  scroller: () => null,
  body: () => null,
  scrollPos: () => undefined,
  report: () => undefined,
};

/** The file and text a body was last rendered from. */
export interface RenderedDocument {
  readonly path: string;
  readonly text: string;
}

/**
 * The document view's scroll bookkeeping: which scroll offsets it set itself
 * (so they are never taken for the reader's), whether the reader has scrolled
 * since the last render, one capture per animation frame, and the block index
 * that captures and restores read.
 */
export class PlaceKeeper {
  readonly index = new BlockIndex();
  private ownAssignment: number | null = null;
  private userScrolled = false;
  // A scroll of the reader's since the last frame.
  private readerMoved = false;
  private frame: number | null = null;
  // The position the application gave, and what the view holds in its place
  // once a reload has carried its anchor across an edit.
  private given: ScrollPosition | undefined;
  private position: ScrollPosition = defaultScrollPosition();
  // Where the reader is now, for keeping the place through a reflow that no
  // render caused (font scale, pane width, images arriving).
  private live: ScrollPosition | null = null;
  private rendered: RenderedDocument | null = null;
  private bodySize: { width: number; height: number } | null = null;

  private host: PlaceKeeperHost = DETACHED;

  /** Connects the keeper to its view; until then, and after dispose, it reads and reports nothing. */
  connect(host: PlaceKeeperHost): void {
    this.host = host;
  }

  /**
   * After each render: restore with the previous render, then schedule a
   * frame. `partial`: the body holds only the slice of a long document
   * around the reader's place, so the scroll ratio says nothing yet and the
   * block the place names is trusted as it is.
   */
  afterRender(previous: RenderedDocument | null, current: RenderedDocument, partial = false): void {
    this.userScrolled = false;
    this.readerMoved = false;
    this.rebuildIndex();
    this.restore(previous, current, partial);
    this.rendered = current;
    this.scheduleFrame();
  }

  /**
   * The blocks moved under the reader after a render (diagrams drawn,
   * formulas typeset, the rest of a long document or plain text in): the
   * index is rebuilt and, unless the reader has scrolled since the render,
   * the remembered place is restored again.
   */
  afterLayoutMoved(): void {
    this.rebuildIndex();
    if (!this.userScrolled && this.rendered) this.restore(this.rendered, this.rendered);
    this.scheduleFrame();
  }

  /**
   * Where a render now would put the reader: the source line of the block
   * they will be at, "tail" for the document's end, null for its top. A long
   * document's first render paints the slice holding it first.
   */
  pendingPlace(): number | "tail" | null {
    const given = this.host.scrollPos();
    const position = given === this.given ? this.position : (given ?? defaultScrollPosition());
    if (position.atTail) return "tail";
    if (position.atTop) return null;
    return position.line;
  }

  /**
   * Runs `insert`, which puts content above the reader's view, and scrolls
   * by the height it added, so the view shows what it showed before. All
   * that follows the insertion moves by that height: the body's last block
   * measures it.
   */
  insertAbove(insert: () => void): void {
    const scroller = this.host.scroller();
    const probe = this.host.body()?.lastElementChild ?? null;
    const before = probe?.getBoundingClientRect().top ?? 0;
    insert();
    if (!scroller || !probe?.isConnected) return;
    const moved = probe.getBoundingClientRect().top - before;
    if (moved !== 0) this.assign(scroller, scroller.scrollTop + moved);
  }

  rebuildIndex(): void {
    const body = this.host.body();
    if (body) this.index.rebuild(body);
  }

  /** A scroll event of the scroller. */
  onScroll(): void {
    const own = this.ownAssignment;
    this.ownAssignment = null;
    const scroller = this.host.scroller();
    if (own === null || (scroller && Math.abs(scroller.scrollTop - own) > 1)) {
      this.userScrolled = true;
      this.readerMoved = true;
    }
    this.scheduleFrame();
  }

  /**
   * The body changed size without a render (a new font scale, a narrower
   * pane, an image that arrived): the block the reader was at is put back at
   * the top, its offset scaled if the block shrank below it.
   */
  onBodyResize(width: number, height: number): void {
    const size = this.bodySize;
    if (size && size.width === width && size.height === height) return;
    this.bodySize = { width, height };
    this.rebuildIndex();
    // A scroll of the reader's own not yet captured is where they are now.
    if (this.live && this.rendered && !this.readerMoved) this.scrollTo(this.live, true);
  }

  /** Where the reader is now, read from the page. */
  here(): ScrollPosition | null {
    return this.capture();
  }

  /**
   * Puts the reader at a place taken earlier in this document (going back
   * after a jump). It counts as the reader's own move: a diagram drawn
   * later keeps this place, and the place is reported on the next frame.
   */
  moveTo(position: ScrollPosition): void {
    this.scrollTo(position, true);
    this.live = position;
    this.userScrolled = true;
    this.scheduleFrame();
  }

  dispose(): void {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.frame = null;
    this.host = DETACHED;
  }

  private scheduleFrame(): void {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.frame = requestAnimationFrame(() => {
      this.frame = null;
      // A reflow the resize observer has not reported yet (the font scale
      // changed since the last frame) is handled first: captured before it,
      // the reader's place would be the one the reflow pushed away. When the
      // reader scrolled since the last frame, where they scrolled to wins.
      const body = this.host.body();
      if (body && this.userScrolled) this.onBodyResize(body.offsetWidth, body.offsetHeight);
      this.readerMoved = false;
      if (!this.userScrolled) return;
      const captured = this.capture();
      if (!captured) return;
      this.live = captured;
      this.host.report(captured);
    });
  }

  private capture(): ScrollPosition | null {
    const scroller = this.host.scroller();
    if (!scroller) return null;
    const { scrollTop, scrollHeight, clientHeight } = scroller;
    const top = scroller.getBoundingClientRect().top;
    return captureScrollPosition({ scrollTop, scrollHeight, clientHeight, top }, this.index);
  }

  /** The remembered position, carried across the edit when the same file's text changed. */
  private restore(previous: RenderedDocument | null, current: RenderedDocument, partial = false): void {
    const given = this.host.scrollPos();
    if (given !== this.given) {
      this.given = given;
      this.position = given ?? defaultScrollPosition();
    }
    let position = this.position;
    const sameFile = previous !== null && previous.path === current.path;
    const anchored = !position.atTail && !position.atTop && position.line !== null;
    if (anchored && sameFile && previous.text !== current.text) {
      position = remapPosition(position, previous.text, current.text);
      this.position = position;
      this.host.report(position);
    }
    const kept = this.scrollTo(position, sameFile || partial);
    const body = this.host.body();
    if (body) this.bodySize = { width: body.offsetWidth, height: body.offsetHeight };
    // Until the reader scrolls, a reflow goes back to the position itself, so
    // an offset squeezed into a block that was briefly shorter (the pane
    // narrowing while the window settles) comes back whole.
    this.live = kept ? position : this.capture();
  }

  /** Scrolls to the position; true when it was reached by its flags or its exact anchor, not by the ratio. */
  private scrollTo(position: ScrollPosition, sameFile: boolean): boolean {
    const scroller = this.host.scroller();
    if (!scroller) return false;
    const { scrollHeight, clientHeight } = scroller;
    const max = maxScroll(scrollHeight, clientHeight);
    const found = position.line === null ? null : findBlockForLine(this.index.sourceLines, position.line);
    let anchor = null;
    if (found) {
      const block = this.index.rectOf(found.index);
      anchor = {
        exact: found.exact,
        blockTopOffset: scroller.scrollTop + block.top - scroller.getBoundingClientRect().top,
        blockHeight: block.bottom - block.top,
      };
    }
    const { target, anchored } = restoreTarget(position, max, clientHeight, anchor, sameFile);
    if (anchored && found) this.index.hint = found.index;
    this.assign(scroller, clampScroll(target, max));
    return position.atTail || position.atTop || (anchored && anchor !== null && anchor.exact);
  }

  /** Sets the offset and remembers it as the view's own, so its scroll event is not taken for the reader's. */
  private assign(scroller: HTMLElement, value: number): void {
    this.ownAssignment = value;
    scroller.scrollTop = value;
  }
}
