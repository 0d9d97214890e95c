// One pane's document body: how each document goes in (whole, in slices,
// as plain text), the passes that follow it, its change marks and the
// reader's place in it. The view mounts it and hears when the body is
// painted, complete, busy, or moved under the reader.
import { scrollToFragment } from "../links/links";
import { scheduleDiagramPass } from "../passes/diagramPass";
import { scheduleMathPass } from "../passes/mathPass";
import { applyImagePolicy } from "../passes/images";
import type { ChangeLabels } from "../changes/markSet";
import type { ChangeTracker } from "../changes/changeTracker";
import { PLAIN_TEXT_THRESHOLD } from "../markdown/pipeline";
import { PlaceKeeper, type RenderedDocument } from "../place/placeKeeper";
import type { ViewPlaces } from "../place/viewPlaces";
import { BodyRenderer, type RenderTarget } from "./bodyRenderer";

/** What the body reads from its view at the moment it needs it. */
export interface BodyHost {
  readonly roots: readonly string[];
  readonly places?: ViewPlaces;
  /** Puts a code block's text on the clipboard. */
  copyText(text: string): Promise<unknown>;
  /** Tells the reader something went wrong (already localised). */
  onNotice(text: string): void;
  onZoomFigure?(svg: string): void;
}

/** What the body tells its view. */
export interface BodyEvents {
  /** A render is on screen: its first slice, or all of it. `plain`: shown as text, with no headings. */
  painted(plain: boolean): void;
  /** A long document's last slice went in: what searched or marked the body runs again over all of it. */
  complete(): void;
  /** Slices or parts are still going in (a busy mark shows), or no longer. */
  busy(busy: boolean): void;
}

/** The document a body is asked to show. */
export interface BodyDocument {
  readonly filePath: string;
  readonly content: string;
  /** Raised when the page's colour scheme changes: a change renders everything again. */
  readonly themeTick: number;
}

function dropSelectionIn(body: HTMLElement): void {
  const selection = body.ownerDocument.getSelection();
  if (!selection || selection.rangeCount === 0) return;
  if (body.contains(selection.getRangeAt(0).commonAncestorContainer)) selection.removeAllRanges();
}

export class DocumentBody {
  /** The reader's place: kept across renders, restored after them. */
  readonly place = new PlaceKeeper();
  private renderer: BodyRenderer | null = null;
  private previous: RenderedDocument | null = null;
  private shown: { readonly content: string; readonly plain: boolean } | null = null;
  private changes: ChangeTracker | null = null;
  private readonly listeners = new Set<Partial<BodyEvents>>();

  private host: () => BodyHost = () => ({
    roots: [],
    copyText: () => Promise.resolve(),
    onNotice: () => undefined,
  });

  /** The element the documents go into, the same one for the body's whole life, and what it reads from its view. */
  mount(element: HTMLElement, host: () => BodyHost): void {
    if (this.renderer?.body !== element) this.renderer = BodyRenderer.of(element);
    this.host = host;
  }

  /** Subscribes to what the body tells; gives the unsubscribe. */
  listen(listener: Partial<BodyEvents>): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /**
   * Shows the document before the next paint, so a new one never flashes
   * unprocessed, nor at the wrong place; the marks of `changes` are cleared
   * for it. Gives the cancel for the feed and passes still running (the next
   * show or the view's removal).
   */
  show(doc: BodyDocument, changes: ChangeTracker): () => void {
    const renderer = this.renderer;
    if (!renderer) return () => undefined;
    const { body } = renderer;
    const { filePath, content } = doc;
    const previous = this.previous;
    // A selection made in the last document must not stand for a part of
    // this one (Copy as Markdown would copy whatever it now spans).
    if (previous?.path !== filePath) dropSelectionIn(body);
    this.changes = changes;
    changes.rendered();
    const current = { path: filePath, text: content };
    this.previous = current;
    const plain = content.length > PLAIN_TEXT_THRESHOLD;
    this.shown = { content, plain };
    return plain
      ? this.showPlain(renderer, previous, current)
      : this.showMarkdown(renderer, doc, previous, current);
  }

  /**
   * Brings the marks in line with the body: what changed since `base` (null:
   * none). Marks take no space, so the place restored stays right.
   */
  syncMarks(base: string | null, labels: ChangeLabels): void {
    const body = this.renderer?.body;
    if (!body || !this.shown || !this.changes) return;
    this.changes.sync(body, this.shown.plain ? null : base, this.shown.content, labels);
  }

  // A large text shows its first screen now and the rest in slices, with
  // the busy mark up until the last one is in.
  private showPlain(renderer: BodyRenderer, previous: RenderedDocument | null, current: RenderedDocument) {
    const rest = renderer.startPlain(current.text);
    this.emit("painted", true);
    this.place.afterRender(previous, current);
    // Plain text has no headings to scroll to.
    this.host().places?.take(current.path);
    if (rest.length === 0) return () => undefined;
    this.emit("busy", true);
    const stop = renderer.feedPlain(rest, () => {
      this.emit("busy", false);
      // The text below the first parts arrived: the remembered place can now be reached.
      this.place.afterLayoutMoved();
    });
    return () => {
      stop();
      this.emit("busy", false);
    };
  }

  private showMarkdown(
    renderer: BodyRenderer,
    doc: BodyDocument,
    previous: RenderedDocument | null,
    current: RenderedDocument,
  ): () => void {
    const { body } = renderer;
    const host = this.host();
    // Opened by a link with a fragment: the heading it names, not the remembered place.
    const fragment = host.places?.take(doc.filePath) ?? null;
    const target: RenderTarget = {
      filePath: doc.filePath,
      content: doc.content,
      roots: host.roots,
      // A reload of the same file keeps the blocks that did not change; a new
      // colour scheme or other folders render it all again.
      reuseKey: [doc.themeTick, doc.filePath, ...host.roots].join("\u0000"),
      copyText: (text) => this.host().copyText(text),
      onNotice: (text) => this.host().onNotice(text),
    };
    // A long document shows the slice the reader will see at once and the
    // rest after it; a named heading could be anywhere, so then all goes in now.
    let sliced = renderer.startSliced(target, {
      start: fragment === null ? this.place.pendingPlace() : null,
      above: (insert) => this.place.insertAbove(insert),
    });
    if (sliced && fragment !== null) {
      sliced.next(Infinity);
      sliced = null;
    }
    this.emit("painted", false);
    this.place.afterRender(previous, current, sliced !== null);
    if (fragment !== null) scrollToFragment(body, fragment);
    let cancelPasses = () => undefined as void;
    if (!sliced) {
      cancelPasses = this.schedulePasses(body, doc.filePath);
      return () => cancelPasses();
    }
    this.emit("busy", true);
    let settle = () => undefined as void;
    renderer.fillingUntil(new Promise<void>((resolve) => (settle = resolve)));
    const stop = renderer.feed(sliced, () => {
      settle();
      this.emit("busy", false);
      this.emit("painted", false);
      // The marks and a search made while slices went in see the whole document now.
      this.changes?.rendered();
      this.emit("complete");
      // The blocks above and below arrived: the remembered place is put back exactly.
      this.place.afterLayoutMoved();
      cancelPasses = this.schedulePasses(body, doc.filePath);
    });
    return () => {
      stop();
      settle();
      this.emit("busy", false);
      cancelPasses();
    };
  }

  // Formulas, on the first document that has any, and diagrams arrive after
  // the text is on screen (after all of it, for a long one); the next render
  // or the view's removal cancels a pass still running.
  private schedulePasses(body: HTMLElement, filePath: string): () => void {
    const cancelMath = scheduleMathPass(body, {
      onNotice: (text) => this.host().onNotice(text),
      // Typeset formulas change the blocks' heights, as drawn diagrams do.
      afterDrawn: () => this.place.afterLayoutMoved(),
    });
    const cancelDiagrams = scheduleDiagramPass(body, {
      copyText: (text) => this.host().copyText(text),
      onNotice: (text) => this.host().onNotice(text),
      onZoomFigure: (svg) => this.host().onZoomFigure?.(svg),
      // Images in diagram labels obey the same rules as the document's own.
      prepareFigure: (figure) => applyImagePolicy(figure, filePath, this.host().roots),
      carryMark: (from, to) => this.changes?.marks.carry(from, to),
      // Drawn diagrams shift everything below them: the place keeper rebuilds its
      // block index and puts the reader back unless they have scrolled since.
      afterDrawn: () => this.place.afterLayoutMoved(),
    });
    return () => {
      cancelMath();
      cancelDiagrams();
    };
  }

  private emit<E extends keyof BodyEvents>(event: E, ...args: Parameters<BodyEvents[E]>): void {
    for (const listener of this.listeners)
      (listener[event] as ((...a: typeof args) => void) | undefined)?.(...args);
  }
}
