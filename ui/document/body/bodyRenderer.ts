// Puts documents into one body element: whole, in slices, or as plain text,
// keeping the blocks a reload did not change. Everything it remembers of
// the body (which blocks it shows, the last sliced render, whether slices
// are still going in) lives on the renderer, never beside it.
import { translate } from "../../i18n/i18n";
import { addCopyButtons } from "../passes/copyButtons";
import { linkFileNames } from "../passes/fileLinks";
import { applyImagePolicy } from "../passes/images";
import { loadedKatex } from "../passes/katexLoader";
import { typesetMath } from "../passes/mathPass";
import type { PrepareNodes } from "./blockGroups";
import {
  patchBody,
  planReuse,
  renderNewGroups,
  sanitiseWhole,
  wholeHtml,
  type RenderedBlocks,
} from "./blockReuse";
import { feedFrames, type SliceCosts } from "./frameFeed";
import { appendPlainParts, PLAIN_FIRST_PARTS, plainTextParts } from "./plainText";
import { SLICE_THRESHOLD, SlicedRender, type SliceSizes, type SliceStart } from "./slicedRender";
import { PLAIN_TEXT_THRESHOLD } from "../markdown/pipeline";

export interface RenderTarget {
  readonly filePath: string;
  readonly content: string;
  readonly roots: readonly string[];
  /**
   * Names everything besides the text that the rendering depends on (the
   * file, the folders, the colour scheme). When the body last showed a render
   * under the same key, only the blocks whose source changed are rendered
   * again and the others keep their nodes; without a key the body is always
   * rendered whole.
   */
  readonly reuseKey?: string;
  /** Puts a code block's text on the clipboard. */
  copyText(text: string): Promise<unknown>;
  /** Tells the reader something went wrong (already localised). */
  onNotice(text: string): void;
}

/**
 * Hears what a render costs, step by step: the benchmarks time the steps
 * with it. Each `phase` closes the step since the one before; `slice` hears
 * each slice a feed puts in.
 */
export interface RenderObserver {
  phase?(name: string): void;
  readonly slice?: SliceCosts;
}

/** How a long document's first render goes in when it is sliced. */
export interface SliceOptions {
  /** Where the reader will be: the slice holding it is painted first. */
  readonly start: SliceStart;
  /** Runs `insert`, which puts content above the reader's view, keeping the view where it is. */
  readonly above: (insert: () => void) => void;
  /** Documents from this many characters go in as slices; SLICE_THRESHOLD unless told. */
  readonly threshold?: number;
  /** How large the slices are; SLICE_SIZES unless told. */
  readonly sizes?: SliceSizes;
}

// The renderer of each body element, for print, which finds the body on the page.
const renderers = new WeakMap<HTMLElement, BodyRenderer>();

/** Settles once the body holds all of its document (at once when it already does): print waits for it. */
export async function bodyComplete(body: HTMLElement): Promise<void> {
  await renderers.get(body)?.complete();
}

export class BodyRenderer {
  // The blocks the body shows, for the next reload to keep.
  private blocks: RenderedBlocks | null = null;
  // The last sliced render.
  private sliced: SlicedRender | null = null;
  // A render whose slices are still going in: settles when they are all in or a newer render starts.
  private filling: Promise<void> | null = null;

  constructor(
    readonly body: HTMLElement,
    private readonly observer: RenderObserver = {},
  ) {
    renderers.set(body, this);
  }

  /** The renderer of a body element: the one made for it last, or a new one. */
  static of(body: HTMLElement): BodyRenderer {
    return renderers.get(body) ?? new BodyRenderer(body);
  }

  /**
   * Replaces the body's content with the document: rendered and
   * post-processed, or, above the plain-text threshold, its raw text without
   * any parsing. Gives whether plain-text mode was used.
   */
  render(target: RenderTarget): boolean {
    if (target.content.length > PLAIN_TEXT_THRESHOLD) {
      appendPlainParts(this.body, this.startPlain(target.content));
      return true;
    }
    const prepare = this.preparer(target);
    if (!this.update(target, prepare)) {
      const html = wholeHtml(target.content);
      this.phase("markdown + highlight");
      const { fragment, blocks } = sanitiseWhole(html, target.reuseKey ?? null);
      this.phase("sanitise");
      this.blocks = blocks;
      prepare(fragment);
      this.body.replaceChildren(fragment);
      this.phase("insert");
    }
    this.copyButtonsOn(this.body, target);
    this.phase("copy buttons");
    return false;
  }

  /**
   * Renders a document that is not plain text, as `render` does, except that
   * a long one the body cannot update in place goes in as slices: the one
   * the reader sees is in the body on return, and the returned render puts
   * in the rest (see `feed`). Null when the body holds it all.
   */
  startSliced(target: RenderTarget, slicing: SliceOptions): SlicedRender | null {
    const { content, reuseKey } = target;
    const before = this.sliced;
    // Another document now fills the body (or this one, whole): a long one shown again later is sliced as ever.
    this.sliced = null;
    if (content.length < (slicing.threshold ?? SLICE_THRESHOLD)) {
      this.render(target);
      return null;
    }
    const prepare = this.preparer(target);
    if (this.update(target, prepare)) {
      this.copyButtonsOn(this.body, target);
      return null;
    }
    // The same file changed again before its slices were all in (a program
    // writing it every second or so): slicing again could keep it unfinished
    // for as long as the writes go on, so it goes in whole, and the reloads
    // after keep what did not change.
    if (before && !before.done && reuseKey !== undefined && before.reuseKey === reuseKey) {
      this.render(target);
      return null;
    }
    const render = new SlicedRender(
      this.body,
      content,
      reuseKey ?? null,
      {
        prepare,
        placed: (nodes) => this.copyButtonsOn(nodes, target),
        above: slicing.above,
        remember: (blocks) => (this.blocks = blocks),
      },
      slicing.start,
      slicing.sizes,
    );
    render.first();
    this.sliced = render;
    return render.done ? null : render;
  }

  /** Feeds the rest of a sliced render between painted frames (see feedFrames); `done` once all are in. */
  feed(render: SlicedRender, done: () => void, sliceMs?: number): () => void {
    const win = this.body.ownerDocument.defaultView ?? window;
    return feedFrames(win, () => render.next(0), done, {
      sliceMs,
      more: !render.done,
      costs: this.observer.slice,
    });
  }

  /** Shows the first parts of a plain-text document in place of the body's content and gives those still to go in. */
  startPlain(content: string): string[] {
    const parts = plainTextParts(content);
    this.blocks = null;
    this.body.replaceChildren();
    appendPlainParts(this.body, parts.slice(0, PLAIN_FIRST_PARTS));
    return parts.slice(PLAIN_FIRST_PARTS);
  }

  /** Appends the plain-text parts between painted frames, one at a time; `done` after the last. */
  feedPlain(parts: readonly string[], done: () => void, sliceMs = 8): () => void {
    const win = this.body.ownerDocument.defaultView ?? window;
    let next = 0;
    const step = () => {
      appendPlainParts(this.body, parts.slice(next, next + 1));
      next += 1;
      return next < parts.length;
    };
    return feedFrames(win, step, done, { sliceMs, more: parts.length > 0 });
  }

  /** Marks the body as still filling until `finished` settles (the feed's end, or a newer render's start). */
  fillingUntil(finished: Promise<void>): void {
    this.filling = finished;
    void finished.then(() => {
      if (this.filling === finished) this.filling = null;
    });
  }

  /** Settles once the body holds all of its document (at once when it already does). */
  async complete(): Promise<void> {
    for (let pending = this.filling; pending; pending = this.filling) await pending;
  }

  // Brings the body to the target keeping the blocks that did not change; false, touching nothing, when it cannot.
  private update(target: RenderTarget, prepare: PrepareNodes): boolean {
    const before = this.blocks;
    if (target.reuseKey === undefined || !before) return false;
    const plan = planReuse(before, target.content, target.reuseKey);
    if (!plan) return false;
    this.phase("blocks");
    const made = renderNewGroups(plan);
    if (!made) return false;
    this.phase("changed blocks");
    for (const fragment of made) prepare(fragment);
    this.phase("post-passes");
    this.blocks = patchBody(this.body, before, plan, made);
    this.phase("insert");
    return true;
  }

  /** What a render does to sanitised nodes before they reach the page. */
  private preparer(target: RenderTarget): PrepareNodes {
    const { filePath, roots } = target;
    return (fragment: DocumentFragment) => {
      // Once KaTeX is in, formulas are typeset before the document is shown, so
      // a reload never flashes their source; the first document with math waits
      // for the library instead (scheduleMathPass).
      const katex = loadedKatex();
      if (katex) {
        typesetMath(fragment, katex);
        this.phase("math");
      }
      applyImagePolicy(fragment, filePath, roots);
      this.phase("image policy");
      linkFileNames(fragment, filePath, roots);
      this.phase("file links");
    };
  }

  // Last, and on the live page: the buttons depend on the blocks' computed
  // position. Blocks kept from the last render have theirs.
  private copyButtonsOn(scope: HTMLElement | readonly Node[], target: RenderTarget): void {
    addCopyButtons(
      scope,
      translate("copyCodeBlock"),
      (text) => target.copyText(text),
      () => target.onNotice(translate("copyFailed")),
    );
  }

  private phase(name: string): void {
    this.observer.phase?.(name);
  }
}
