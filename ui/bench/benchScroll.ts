import { benchTarget, buildBenchDocument } from "./benchRender";
import { BlockIndex } from "../document/place/blockIndex";
import { BodyRenderer } from "../document/body/bodyRenderer";
import { PlaceKeeper } from "../document/place/placeKeeper";
import { captureScrollPosition, remapPosition, type ScrollPosition } from "../document/place/scrollPosition";

// Building blocks for the scroll-memory benchmark that runs inside the real
// web view: what a capture costs per frame while the reader scrolls a 1 MB
// document, and what keeping the place costs when that document is reloaded.

export { buildBenchDocument };

export interface ScrollTimings {
  readonly blocks: number;
  readonly scrollHeight: number;
  /** Mean cost of one capture while scrolling a quarter screen per frame, in microseconds. */
  readonly captureUs: number;
  /** The same captures done by reading every block's rectangle instead of walking from the hint, in microseconds. */
  readonly fullScanUs: number;
  /** One capture right after a jump from the top to near the end (the walk passes almost every block), in milliseconds. */
  readonly jumpMs: number;
  /** The reload's render cycle (render, post-passes, layout), the baseline, in milliseconds (median). */
  readonly renderMs: number;
  /** The place kept across the reload: index rebuild, line remap, restore and the capture after it, in milliseconds (median). */
  readonly restoreMs: number;
  /** The restore's parts: index rebuild, line remap, and the rest (find the block, scroll, capture). */
  readonly phasesMs: Readonly<Record<"index" | "remap" | "rest", number>>;
  /** How far the anchor block sat from its remembered offset after the reload, in pixels. */
  readonly driftPx: number;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? 0;
}

const target = benchTarget;

/** Renders and lays out the text, as the view's render cycle does up to the first paint. */
function render(body: HTMLElement, text: string): void {
  new BodyRenderer(body).render(target(text));
  void body.offsetHeight;
}

/** Positions a quarter screen apart from the top to the end, as a steady scroll reaches them frame by frame. */
function scrollStops(scroller: HTMLElement): number[] {
  const max = scroller.scrollHeight - scroller.clientHeight;
  const step = Math.max(scroller.clientHeight / 4, 1);
  const stops: number[] = [];
  for (let at = step; at < max; at += step) stops.push(Math.round(at));
  return stops;
}

/**
 * Microseconds per capture: at each stop the scroller is moved, then the
 * capture is repeated `repeat` times from the same starting hint, so the
 * timer's coarse steps (WebKit rounds performance.now) average out.
 */
function perCaptureUs(
  stops: readonly number[],
  scroller: HTMLElement,
  index: BlockIndex,
  repeat: number,
  capture: () => void,
): number {
  let total = 0;
  for (const at of stops) {
    scroller.scrollTop = at;
    // In a real frame the browser has brought geometry up to date with the
    // scroll before the capture runs; here one read does it.
    const hint = index.hint;
    void index.rectOf(hint);
    const start = performance.now();
    for (let i = 0; i < repeat; i += 1) {
      index.hint = hint;
      capture();
    }
    total += performance.now() - start;
  }
  return (total * 1000) / (stops.length * repeat);
}

/**
 * Times capture and restore in a `.markdown-scroller` holding a
 * `.markdown-body`, both attached to the page so layout is real.
 */
export function measureScroll(scroller: HTMLElement, body: HTMLElement, runs = 5): ScrollTimings {
  const text = buildBenchDocument();
  render(body, text);
  const index = new BlockIndex();
  index.rebuild(body);
  const source = () => ({
    scrollTop: scroller.scrollTop,
    scrollHeight: scroller.scrollHeight,
    clientHeight: scroller.clientHeight,
    top: scroller.getBoundingClientRect().top,
  });

  const stops = scrollStops(scroller);
  const capture = () => void captureScrollPosition(source(), index);
  const captureUs = perCaptureUs(stops, scroller, index, 20, capture);
  // A capture that starts from nothing has to look at every block.
  const sampled = stops.filter((_, i) => i % Math.max(Math.floor(stops.length / 40), 1) === 0);
  const fullScanUs = perCaptureUs(sampled, scroller, index, 1, () => {
    for (let i = 0; i < index.count; i += 1) void index.rectOf(i);
    capture();
  });
  // The walk after a jump from the top to near the end (outside the tail band).
  scroller.scrollTop = 0;
  index.hint = 0;
  const end = scroller.scrollHeight - 2 * scroller.clientHeight;
  const jumpMs = perCaptureUs([end], scroller, index, 5, capture) / 1000;
  let start: number;

  // Reloads: 10 lines inserted near the top while the reader is two thirds down.
  const lines = text.split("\n");
  const at = Math.floor(lines.length / 20);
  const reloaded = [
    ...lines.slice(0, at),
    ...Array.from({ length: 10 }, (_, i) => `Inserted ${i}.`),
    ...lines.slice(at),
  ].join("\n");
  let given: ScrollPosition | undefined;
  const keeper = new PlaceKeeper();
  keeper.connect({
    scroller: () => scroller,
    body: () => body,
    scrollPos: () => given,
    report: (position) => (given = position),
  });
  const renders: number[] = [];
  const restores: number[] = [];
  const phases = { index: [] as number[], remap: [] as number[], rest: [] as number[] };
  let driftPx = 0;
  for (let run = 0; run < runs; run += 1) {
    const [before, after] = run % 2 === 0 ? [text, reloaded] : [reloaded, text];
    render(body, before);
    keeper.afterRender(null, { path: "/bench/doc.md", text: before });
    scroller.scrollTop = Math.round((scroller.scrollHeight - scroller.clientHeight) * 0.66) + 7;
    index.rebuild(body);
    given = captureScrollPosition(source(), index);
    const anchor = given;

    start = performance.now();
    render(body, after);
    renders.push(performance.now() - start);
    start = performance.now();
    keeper.afterRender({ path: "/bench/doc.md", text: before }, { path: "/bench/doc.md", text: after });
    restores.push(performance.now() - start);

    // The same steps one by one, for the breakdown.
    start = performance.now();
    index.rebuild(body);
    const indexMs = performance.now() - start;
    phases.index.push(indexMs);
    start = performance.now();
    const moved = remapPosition(anchor, before, after);
    phases.remap.push(performance.now() - start);
    start = performance.now();
    keeper.afterRender({ path: "/bench/doc.md", text: after }, { path: "/bench/doc.md", text: after });
    phases.rest.push(Math.max(performance.now() - start - indexMs, 0));

    const line = moved.line ?? -1;
    const blocks = body.querySelectorAll(`[data-source-line="${line}"]`);
    const block = blocks[blocks.length - 1];
    if (block) {
      const offset = scroller.getBoundingClientRect().top - block.getBoundingClientRect().top;
      driftPx = Math.max(driftPx, Math.abs(offset - anchor.offset));
    } else driftPx = Number.POSITIVE_INFINITY;
  }
  keeper.dispose();
  return {
    blocks: index.count,
    scrollHeight: scroller.scrollHeight,
    captureUs,
    fullScanUs,
    jumpMs,
    renderMs: median(renders),
    restoreMs: median(restores),
    phasesMs: { index: median(phases.index), remap: median(phases.remap), rest: median(phases.rest) },
    driftPx,
  };
}
