import { sanitiseGroups, planWhole, type Group, type PrepareNodes, type WholePlan } from "./blockGroups";
import { recordWhole, sanitiseWhole, type RenderedBlocks } from "./blockReuse";

// A long document's first render goes in as slices of its groups of
// top-level blocks: the slice the reader will see first, painted at once,
// then the others a few at a time between frames, so the window answers
// input while the rest of the document arrives.
//
// Safety: a slice's HTML goes through the sanitiser as a whole, as the whole
// document would; a slice starts and ends only at group boundaries, which the
// raw-HTML scan proposes and the parser confirms (a marker after the slice's
// last group must come out as a top-level node). A boundary it does not
// confirm means an element stays open across it: the document is then
// rendered whole, in one piece, and replaces everything the slices put in.
//
// Exactness: the parser starts every slice with nothing open, which is where
// a confirmed boundary leaves it in the whole document, so the completed body
// holds the nodes a render in one go would have made.

/** Below this many characters a document is rendered in one go: no slices, no busy mark. */
export const SLICE_THRESHOLD = 150_000;
/** About this many characters of source make the slice painted first; enough for a tall window. */
const FIRST_SLICE_CHARS = 16_000;
/** Of the first slice, about this many characters come before the block the reader's place is on. */
const FIRST_SLICE_BEFORE = 2_000;
/** Later slices are cut into pieces of about this many characters, sanitised one at a time. */
const PIECE_CHARS = 6_000;

/** How many characters of source go into the first slice, before the reader's block, and into each later piece. */
export interface SliceSizes {
  readonly first: number;
  readonly before: number;
  readonly piece: number;
}

export const SLICE_SIZES: SliceSizes = {
  first: FIRST_SLICE_CHARS,
  before: FIRST_SLICE_BEFORE,
  piece: PIECE_CHARS,
};

/** Where the reader will be: a source line (the block it falls in is painted first), or the document's end. */
export type SliceStart = number | "tail" | null;

export interface SliceHooks {
  /** What the renderer does to sanitised nodes before they reach the page: math, image policy, file links. */
  readonly prepare: PrepareNodes;
  /** Nodes just put on the page (copy buttons go on here). */
  readonly placed: (nodes: readonly Node[]) => void;
  /**
   * Runs `insert`, which puts a slice above the one painted first; the
   * reader's view must not move (the scroll memory measures around it).
   */
  readonly above: (insert: () => void) => void;
  /** What the body now shows, for the next reload to keep (null: nothing to keep). */
  readonly remember: (blocks: RenderedBlocks | null) => void;
}

/** A run of groups rendered together: groups `from` up to `to`. */
interface Piece {
  readonly from: number;
  readonly to: number;
}

/** The group holding the line: the last one starting at or before it. */
export function groupAt(groups: readonly Group[], line: number): number {
  let low = 0;
  let high = groups.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if ((groups[mid]?.start ?? 0) <= line) low = mid;
    else high = mid - 1;
  }
  return Math.max(low, 0);
}

/** Cuts groups `from` to `to` into pieces of about `chars` characters each, in order. */
export function cutPieces(sizes: readonly number[], from: number, to: number, chars: number): Piece[] {
  const pieces: Piece[] = [];
  let start = from;
  let size = 0;
  for (let index = from; index < to; index += 1) {
    size += (sizes[index] ?? 0) + 1;
    if (size >= chars) {
      pieces.push({ from: start, to: index + 1 });
      start = index + 1;
      size = 0;
    }
  }
  if (start < to) pieces.push({ from: start, to });
  return pieces;
}

/**
 * The pieces of a document in the order they go in: first the one around
 * `start`, then those below it, then those above it from the top down.
 */
export function pieceOrder(
  sizes: readonly number[],
  first: number,
  cut: SliceSizes = SLICE_SIZES,
): { first: Piece; below: Piece[]; above: Piece[] } {
  const count = sizes.length;
  let from = first;
  let before = 0;
  while (from > 0 && before < cut.before) {
    from -= 1;
    before += (sizes[from] ?? 0) + 1;
  }
  let to = first;
  let after = 0;
  while (to < count && after < cut.first) {
    after += (sizes[to] ?? 0) + 1;
    to += 1;
  }
  // At the end of the document, the first slice reaches up far enough to fill the window.
  while (from > 0 && before + after < cut.first + cut.before) {
    from -= 1;
    before += (sizes[from] ?? 0) + 1;
  }
  return {
    first: { from, to },
    below: cutPieces(sizes, to, count, cut.piece),
    above: cutPieces(sizes, 0, from, cut.piece),
  };
}

/**
 * One first render in slices. `first` paints the reader's slice into the
 * emptied body; each `next` puts in further pieces for about the time given
 * and tells whether any remain. Once all are in, the body is remembered for
 * the next reload like a render in one go.
 */
export class SlicedRender {
  private readonly plan: WholePlan;
  private readonly queue: Array<{ piece: Piece; above: boolean }> = [];
  private readonly owner: Array<readonly [Node, Group]> = [];
  // The first node of the slice painted first: slices above it go in before it.
  private seam: Node | null = null;
  // A piece made and waiting to go in above the reader.
  private pending: (() => void) | null = null;
  private finished = false;

  constructor(
    private readonly body: HTMLElement,
    content: string,
    readonly reuseKey: string | null,
    private readonly hooks: SliceHooks,
    start: SliceStart,
    cut: SliceSizes = SLICE_SIZES,
  ) {
    this.plan = planWhole(content);
    const { groups, sizes } = this.plan;
    const at = start === "tail" ? groups.length - 1 : start === null ? 0 : groupAt(groups, start);
    const order = pieceOrder(sizes, Math.max(at, 0), cut);
    this.queue.push({ piece: order.first, above: false });
    for (const piece of order.below) this.queue.push({ piece, above: false });
    for (const piece of order.above) this.queue.push({ piece, above: true });
  }

  /** All of the document is in the body. */
  get done(): boolean {
    return this.finished;
  }

  /** Empties the body and puts in the slice the reader sees first. */
  first(): void {
    this.hooks.remember(null);
    this.body.replaceChildren();
    this.step();
  }

  /**
   * Puts in further pieces for at most about `budgetMs` (at least one): a
   * piece is not started when one more like the last would run past it.
   * False once all are in.
   */
  next(budgetMs: number): boolean {
    const start = performance.now();
    for (let now = start; ;) {
      const from = now;
      this.step();
      now = performance.now();
      if (this.finished || now - start + (now - from) >= budgetMs) return !this.finished;
    }
  }

  private step(): void {
    const pending = this.pending;
    if (pending) {
      this.pending = null;
      pending();
      if (this.queue.length === 0) this.finish();
      return;
    }
    const item = this.queue.shift();
    if (!item) {
      this.finish();
      return;
    }
    const slice = sanitiseGroups(this.plan, item.piece.from, item.piece.to);
    if (!slice) {
      this.whole();
      return;
    }
    const { fragment, owner } = slice;
    this.hooks.prepare(fragment);
    const nodes = Array.from(fragment.childNodes);
    const place = () => {
      if (item.above) this.hooks.above(() => this.body.insertBefore(fragment, this.seam));
      else {
        this.seam ??= nodes[0] ?? null;
        this.body.append(fragment);
      }
      this.owner.push(...owner);
      this.hooks.placed(nodes);
    };
    // A piece above the reader is laid out at once, to keep the view still,
    // which costs about as much as making it: that goes in as a step of its own.
    if (item.above) {
      this.pending = place;
      return;
    }
    place();
    if (this.queue.length === 0) this.finish();
  }

  private finish(): void {
    if (this.finished) return;
    this.finished = true;
    this.hooks.remember(recordWhole(this.plan, this.reuseKey, this.owner));
  }

  // A boundary the parser did not confirm: the sound path, the whole document in one piece.
  private whole(): void {
    this.queue.length = 0;
    this.finished = true;
    const { fragment, blocks } = sanitiseWhole(
      { plan: this.plan, parts: this.plan.groups.map((_, index) => this.plan.html(index)) },
      this.reuseKey,
    );
    this.hooks.remember(blocks);
    this.hooks.prepare(fragment);
    const nodes = Array.from(fragment.childNodes);
    this.body.replaceChildren(fragment);
    this.hooks.placed(nodes);
  }
}
