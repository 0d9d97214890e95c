import { translate } from "../../i18n/i18n";
import { addCopyButtons } from "../passes/copyButtons";
import { linkFileNames } from "../passes/fileLinks";
import { applyImagePolicy } from "../passes/images";
import { loadedKatex } from "../passes/katexLoader";
import { typesetMath } from "../passes/mathPass";
import { forgetRenderedBlocks, renderWhole, updateInPlace, type PrepareNodes } from "./blockReuse";
import { SLICE_THRESHOLD, SlicedRender, type SliceSizes, type SliceStart } from "./slicedRender";
import { PLAIN_TEXT_THRESHOLD, type PhaseMark } from "../markdown/pipeline";

/** About this many characters go into one block of a plain-text document. */
export const PLAIN_PART_CHARS = 16_384;

/**
 * Cuts a long text into parts of about `size` characters, each ending before
 * a line break (the break itself falls between two parts, where the block
 * boundary stands for it). A line longer than `size` is cut where it reaches
 * that length, never inside a surrogate pair.
 */
export function plainTextParts(text: string, size = PLAIN_PART_CHARS): string[] {
  const parts: string[] = [];
  let from = 0;
  while (text.length - from > size) {
    const limit = from + size;
    const feed = text.lastIndexOf("\n", limit);
    if (feed >= from) {
      parts.push(text.slice(from, feed));
      from = feed + 1;
      continue;
    }
    const low = text.charCodeAt(limit);
    const cut = low >= 0xdc00 && low <= 0xdfff ? limit - 1 : limit;
    parts.push(text.slice(from, cut));
    from = cut;
  }
  parts.push(text.slice(from));
  return parts;
}

/** The parts of a plain-text document that go in before its first paint; the rest follow in slices. */
export const PLAIN_FIRST_PARTS = 2;

// One block for megabytes of text makes the engine lay out every line before
// the first one shows, for seconds during which the window takes no input.
// In parts the engine skips laying out those out of view (content-visibility),
// standing in an estimate of their height until they come near.
function plainBlock(doc: Document, part: string): HTMLPreElement {
  const pre = doc.createElement("pre");
  pre.className = "lumvar-plain";
  let lines = 1;
  for (let at = part.indexOf("\n"); at >= 0; at = part.indexOf("\n", at + 1)) lines += 1;
  pre.style.setProperty("contain-intrinsic-size", `auto ${(lines * 1.45).toFixed(1)}em`);
  pre.textContent = part;
  return pre;
}

/** Appends plain-text parts after those the body holds. */
export function appendPlainParts(body: HTMLElement, parts: readonly string[]): void {
  const blocks = body.ownerDocument.createDocumentFragment();
  for (const part of parts) blocks.append(plainBlock(body.ownerDocument, part));
  body.append(blocks);
}

/**
 * Shows the first parts of a plain-text document in place of the body's
 * content and gives the parts still to append, in order.
 */
export function startPlainText(body: HTMLElement, content: string): string[] {
  const parts = plainTextParts(content);
  forgetRenderedBlocks(body);
  body.replaceChildren();
  appendPlainParts(body, parts.slice(0, PLAIN_FIRST_PARTS));
  return parts.slice(PLAIN_FIRST_PARTS);
}

/**
 * Appends the parts a few at a time, one slice of at most about `sliceMs`
 * after each painted frame, so input and painting go on between them and no
 * frame has more new blocks to style than one slice brought. `done` runs
 * after the last part; the returned function stops the feed.
 */
export function feedPlainParts(
  body: HTMLElement,
  parts: readonly string[],
  done: () => void,
  sliceMs = 8,
): () => void {
  const win = body.ownerDocument.defaultView ?? window;
  let next = 0;
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  // The frame callback runs before that frame is painted; the timer after it.
  const afterPaint = () => {
    frame = win.requestAnimationFrame(() => {
      timer = setTimeout(slice, 0);
    });
  };
  const slice = () => {
    const until = performance.now() + sliceMs;
    const from = next;
    while (next < parts.length && (next === from || performance.now() < until)) {
      appendPlainParts(body, parts.slice(next, next + 1));
      next += 1;
    }
    if (next < parts.length) afterPaint();
    else done();
  };
  afterPaint();
  return () => {
    win.cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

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

/** What a render does to sanitised nodes before they reach the page. */
function preparer(target: RenderTarget, mark?: PhaseMark): PrepareNodes {
  const { filePath, roots } = target;
  return (fragment: DocumentFragment) => {
    // Once KaTeX is in, formulas are typeset before the document is shown, so
    // a reload never flashes their source; the first document with math waits
    // for the library instead (scheduleMathPass).
    const katex = loadedKatex();
    if (katex) {
      typesetMath(fragment, katex);
      mark?.("math");
    }
    applyImagePolicy(fragment, filePath, roots);
    mark?.("image policy");
    linkFileNames(fragment, filePath, roots);
    mark?.("file links");
  };
}

// Last, and on the live page: the buttons depend on the blocks' computed
// position. Blocks kept from the last render have theirs.
function copyButtonsOn(scope: HTMLElement | readonly Node[], target: RenderTarget): void {
  addCopyButtons(
    scope,
    translate("copyCodeBlock"),
    (text) => target.copyText(text),
    () => target.onNotice(translate("copyFailed")),
  );
}

/**
 * Replaces the body's content with the document: rendered and post-processed,
 * or, above the plain-text threshold, its raw text without any parsing.
 * Gives whether plain-text mode was used.
 */
export function renderDocumentBody(body: HTMLElement, target: RenderTarget, mark?: PhaseMark): boolean {
  const { content, reuseKey } = target;
  if (content.length > PLAIN_TEXT_THRESHOLD) {
    appendPlainParts(body, startPlainText(body, content));
    return true;
  }
  const prepare = preparer(target, mark);
  const kept = reuseKey !== undefined && updateInPlace(body, content, reuseKey, prepare, mark);
  if (!kept) {
    const fragment = renderWhole(body, content, reuseKey ?? null, mark);
    prepare(fragment);
    body.replaceChildren(fragment);
    mark?.("insert");
  }
  copyButtonsOn(body, target);
  mark?.("copy buttons");
  return false;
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

/**
 * Renders a document that is not plain text, as renderDocumentBody does,
 * except that a long one the body cannot update in place goes in as slices:
 * the one the reader sees is in the body on return, and the returned render
 * puts in the rest (see feedSlices). Null when the body holds it all.
 */
export function startDocumentBody(
  body: HTMLElement,
  target: RenderTarget,
  slicing: SliceOptions,
): SlicedRender | null {
  const { content, reuseKey } = target;
  if (content.length < (slicing.threshold ?? SLICE_THRESHOLD)) {
    // Another document now fills the body: a long one shown again later is sliced as ever.
    slicedRenders.delete(body);
    renderDocumentBody(body, target);
    return null;
  }
  const prepare = preparer(target);
  if (reuseKey !== undefined && updateInPlace(body, content, reuseKey, prepare)) {
    slicedRenders.delete(body);
    copyButtonsOn(body, target);
    return null;
  }
  // The same file changed again before its slices were all in (a program
  // writing it every second or so): slicing again could keep it unfinished
  // for as long as the writes go on, so it goes in whole, and the reloads
  // after keep what did not change.
  const before = slicedRenders.get(body);
  if (before && !before.done && reuseKey !== undefined && before.reuseKey === reuseKey) {
    slicedRenders.delete(body);
    renderDocumentBody(body, target);
    return null;
  }
  const render = new SlicedRender(
    body,
    content,
    reuseKey ?? null,
    { prepare, placed: (nodes) => copyButtonsOn(nodes, target), above: slicing.above },
    slicing.start,
    slicing.sizes,
  );
  render.first();
  slicedRenders.set(body, render);
  return render.done ? null : render;
}

// The last sliced render of each body.
const slicedRenders = new WeakMap<HTMLElement, SlicedRender>();

// A render whose slices are still going in, by the body it fills.
const unfinished = new WeakMap<HTMLElement, Promise<void>>();

/** Marks the body as still filling until `finished` settles (the feed's end, or a newer render's start). */
export function fillingUntil(body: HTMLElement, finished: Promise<void>): void {
  unfinished.set(body, finished);
  void finished.then(() => {
    if (unfinished.get(body) === finished) unfinished.delete(body);
  });
}

/** Settles once the body holds all of its document (at once when it already does): print waits for it. */
export async function bodyComplete(body: HTMLElement): Promise<void> {
  for (let pending = unfinished.get(body); pending; pending = unfinished.get(body)) await pending;
}
