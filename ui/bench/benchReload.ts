import { ChangeTracker } from "../document/changes/changeTracker";
import { BlockIndex } from "../document/place/blockIndex";
import { forgetHighlights } from "../document/markdown/highlight";
import { normalizeSource, parseTokens, renderTokens } from "../document/markdown/pipeline";
import { BodyRenderer } from "../document/body/bodyRenderer";
import { benchTarget, buildBenchDocument } from "./benchRender";

// Building blocks for the reload benchmark that runs inside the real web
// view: what a reload of a 1 MB document costs when one paragraph changed,
// against rendering it whole; the first render, in one go and in slices,
// against the static floor.

export interface ReloadTimings {
  readonly chars: number;
  /** A reload with one paragraph rewritten: render, change marks, block index, layout, in milliseconds (median). */
  readonly reloadMs: number;
  /** The same reload rendered whole (another key), the same steps, in milliseconds (median). */
  readonly wholeMs: number;
  /** Of the reload, the render alone (parse of the block structure, changed blocks, patch), in milliseconds (median). */
  readonly reloadRenderMs: number;
  /** Nodes of the page kept by the last reload, of all. */
  readonly kept: number;
  readonly nodes: number;
  /** Each step of the reload and of the whole render, in milliseconds (median). */
  readonly steps: Readonly<Record<string, number>>;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? 0;
}

const LABELS = { added: "added", changed: "changed", removed: "removed" };

/** The text with the paragraph at about `fraction` of the way down rewritten (a word changed). */
export function rewriteParagraph(text: string, fraction: number, word: string): string {
  const lines = text.split("\n");
  let at = Math.floor(lines.length * fraction);
  while (at < lines.length && !/^[A-Z][a-z].{60,}/.test(lines[at] ?? "")) at += 1;
  lines[at] = (lines[at] ?? "").replace(/ (\w+) /, ` ${word} `);
  return lines.join("\n");
}

function layout(body: HTMLElement): void {
  void body.ownerDocument.defaultView?.getComputedStyle(body.lastElementChild ?? body).position;
  void body.offsetHeight;
}

/**
 * Times, in the same page: reloads of the benchmark document with one
 * paragraph rewritten each time (kept blocks) against the same reloads
 * rendered whole, each followed by what the view does after a render (the
 * change marks against the text before, the scroll memory's block index) and
 * layout.
 */
export function measureReload(body: HTMLElement, runs = 5): ReloadTimings {
  const base = buildBenchDocument();
  const target = benchTarget;
  const changes = new ChangeTracker();
  const index = new BlockIndex();
  const steps = new Map<string, number[]>();
  // The render's own steps, as it tells them, go to the cycle that listens.
  let onPhase: ((phase: string) => void) | null = null;
  const renderer = new BodyRenderer(body, { phase: (phase) => onPhase?.(phase) });
  const record = (step: string, ms: number) => steps.set(step, [...(steps.get(step) ?? []), ms]);
  const cycle = (before: string, after: string, reuseKey: string) => {
    const prefix = reuseKey === "kept" ? "reload" : "whole";
    const times = [performance.now()];
    changes.rendered();
    // The render's own steps, as it marks them, for the reload that keeps blocks.
    let markedAt = times[0] ?? 0;
    const phases = new Map<string, number>();
    onPhase = (phase: string) => {
      const now = performance.now();
      phases.set(phase, (phases.get(phase) ?? 0) + now - markedAt);
      markedAt = now;
    };
    renderer.render(target(after, reuseKey));
    onPhase = null;
    times.push(performance.now());
    if (prefix === "reload") for (const [phase, ms] of phases) record(`reload render: ${phase}`, ms);
    layout(body);
    times.push(performance.now());
    changes.sync(body, before, after, LABELS);
    times.push(performance.now());
    index.rebuild(body);
    times.push(performance.now());
    ["render", "style + layout", "change marks", "block index"].forEach((step, i) => {
      record(`${prefix}: ${step}`, (times[i + 1] ?? 0) - (times[i] ?? 0));
    });
    return [(times[4] ?? 0) - (times[0] ?? 0), (times[1] ?? 0) - (times[0] ?? 0)] as const;
  };
  const reload: number[] = [];
  const reloadRender: number[] = [];
  const whole: number[] = [];
  let kept = 0;
  let nodes = 0;
  renderer.render(target(base, "kept"));
  layout(body);
  index.rebuild(body);
  let text = base;
  for (let run = 0; run < runs; run += 1) {
    const next = rewriteParagraph(base, (run + 0.5) / runs, `edit${run}`);
    const before = new Set(body.querySelectorAll("*"));
    const [total, render] = cycle(text, next, "kept");
    reload.push(total);
    reloadRender.push(render);
    const after = body.querySelectorAll("*");
    nodes = after.length;
    kept = Array.from(after).filter((node) => before.has(node)).length;
    // The same edit rendered whole: under another key nothing is kept.
    whole.push(cycle(text, next, `whole${run}`)[0]);
    // Back under the reload's key, laid out and indexed as the view does after
    // every render, so the next reload pays for nothing of this.
    renderer.render(target(next, "kept"));
    layout(body);
    index.rebuild(body);
    text = next;
  }
  return {
    chars: base.length,
    reloadMs: median(reload),
    wholeMs: median(whole),
    reloadRenderMs: median(reloadRender),
    kept,
    nodes,
    steps: Object.fromEntries(Array.from(steps, ([step, times]) => [step, median(times)])),
  };
}

export interface FirstScreenTimings {
  readonly chars: number;
  /** Text arrived → the first frame painted with the reader's screen filled, reading from the top, in milliseconds (median). */
  readonly topMs: number;
  /** The same with the reader's place 80 % down the document (median). */
  readonly placeMs: number;
  /** Of the first screens, how many had the window filled (from the reader's place to the scroller's bottom edge). */
  readonly filled: number;
  readonly screens: number;
  /** From the first screen painted to the last slice painted: the longest time between two frames (the worst run). */
  readonly longestFrameMs: number;
  /** The same stretch: the longest a zero-delay timer chain waited, what input would wait (the worst run). */
  readonly longestGapMs: number;
  /** Of that, the longest one slice's own work took (render, sanitise, passes, insert; not the frame's layout). */
  readonly longestSliceMs: number;
  /** The longest one piece of a slice took, a task of its own: the most a key or a click waited for the render. */
  readonly longestPieceMs: number;
  /** Text arrived → all of it in, laid out and painted, read from the top (median). */
  readonly completeMs: number;
  /** Of that, the main thread's work: the first screen, the slices and the frames that laid them out (median). */
  readonly busyMs: number;
  /** The static floor: markdown-it with highlighting, the HTML put in as it is, laid out and painted (median). */
  readonly floorMs: number;
  /** The same document rendered in one go (sanitised, post-passes), laid out and painted (median). */
  readonly wholeMs: number;
  /** How far the block at the reader's place moved on screen from the first paint to the end (the worst run). */
  readonly placeDriftPx: number;
}

const nextPaint = () =>
  new Promise<void>((resolve) => {
    // The frame callback runs before the frame is painted; the timer after it.
    requestAnimationFrame(() => setTimeout(resolve, 0));
  });

/** Empties the body and lets that be painted, so what is timed next starts from a blank page. */
async function blank(body: HTMLElement): Promise<void> {
  body.replaceChildren();
  forgetHighlights();
  await nextPaint();
}

/**
 * The static floor, once: markdown-it with highlighting, the HTML put in as
 * it is (no sanitiser, no post-passes), laid out and painted, from a blank
 * page. Every figure of the first render is set against this one.
 */
async function floorOnce(body: HTMLElement, text: string): Promise<number> {
  await blank(body);
  const start = performance.now();
  body.innerHTML = renderTokens(parseTokens(normalizeSource(text), {}), {});
  layout(body);
  await nextPaint();
  return performance.now() - start;
}

/** The view's render in one go, from a blank page up to the frame painted after layout. */
async function wholeOnce(body: HTMLElement, text: string, key: string): Promise<number> {
  await blank(body);
  const start = performance.now();
  new BodyRenderer(body).render(benchTarget(text, key));
  layout(body);
  await nextPaint();
  return performance.now() - start;
}

/**
 * One sliced first render of `text` into the body, as the view does it:
 * the slice holding `line` (the top when null) painted first, the content
 * above it inserted without moving the reader's view. Times the first frame
 * painted and whether it filled the window; then, from there until the last
 * slice is painted, the longest time between two frames and the longest
 * wait of a chain of zero-delay timers (what input would wait); and the
 * whole render up to its last frame painted.
 */
async function slicedOnce(
  scroller: HTMLElement,
  body: HTMLElement,
  text: string,
  line: number | null,
  key: string,
): Promise<{
  firstMs: number;
  filled: boolean;
  completeMs: number;
  busyMs: number;
  gapMs: number;
  frameMs: number;
  sliceMs: number;
  pieceMs: number;
  driftPx: number;
}> {
  await blank(body);
  const start = performance.now();
  const above = (insert: () => void) => {
    const probe = body.lastElementChild;
    const before = probe?.getBoundingClientRect().top ?? 0;
    insert();
    const moved = (probe?.getBoundingClientRect().top ?? 0) - before;
    if (moved !== 0) scroller.scrollTop += moved;
  };
  // The main thread's work for the render: the first screen, then the
  // pieces' own work and the style, layout and paint of the frames between.
  let framesMs = 0;
  let sliceMs = 0;
  const slice = (work: number, frame: number) => {
    sliceMs = Math.max(sliceMs, work);
    framesMs += frame;
  };
  const renderer = new BodyRenderer(body, { slice });
  const render = renderer.startSliced(benchTarget(text, key), { start: line, above });
  let anchor: Element | null = null;
  if (line !== null) {
    anchor = body.querySelector(`[data-source-line="${line}"]`);
    if (anchor)
      scroller.scrollTop += anchor.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
  }
  await nextPaint();
  const firstMs = performance.now() - start;
  const view = scroller.getBoundingClientRect();
  const shown = body.getBoundingClientRect();
  const filled = shown.top <= view.top + 1 && shown.bottom >= view.bottom - 1;
  const anchorTop = anchor?.getBoundingClientRect().top ?? 0;
  let gapMs = 0;
  let frameMs = 0;
  let previous = performance.now();
  let lastFrame = previous;
  let probing = true;
  const tick = () => {
    const now = performance.now();
    gapMs = Math.max(gapMs, now - previous);
    previous = now;
    if (probing) setTimeout(tick, 0);
  };
  const frame = (now: number) => {
    frameMs = Math.max(frameMs, now - lastFrame);
    lastFrame = now;
    if (probing) requestAnimationFrame(frame);
  };
  setTimeout(tick, 0);
  requestAnimationFrame(frame);
  // The pieces' own work, apart from the style and layout of the frames
  // after them: each piece is a task of its own, so the longest is what input
  // waits for at most; a slice is the run of pieces between two frames.
  let pieceMs = 0;
  let worked = 0;
  if (render) {
    const next = render.next.bind(render);
    render.next = (budget: number) => {
      const from = performance.now();
      const more = next(budget);
      const took = performance.now() - from;
      pieceMs = Math.max(pieceMs, took);
      worked += took;
      return more;
    };
  }
  if (render) await new Promise<void>((resolve) => renderer.feed(render, resolve));
  let busyMs = firstMs + worked + framesMs;
  const last = performance.now();
  layout(body);
  await nextPaint();
  const completeMs = performance.now() - start;
  busyMs += performance.now() - last;
  probing = false;
  const driftPx = Math.abs((anchor?.getBoundingClientRect().top ?? 0) - anchorTop);
  return { firstMs, filled, completeMs, busyMs, gapMs, frameMs, sliceMs, pieceMs, driftPx };
}

/**
 * Times, in the same page, the first render of the benchmark document in
 * slices (from the top, and at a place far down) and in one go, against the
 * static floor, each from a blank page up to a painted frame.
 */
export async function measureFirstScreen(
  scroller: HTMLElement,
  body: HTMLElement,
  runs = 5,
): Promise<FirstScreenTimings> {
  const text = buildBenchDocument();
  const lines = normalizeSource(text).split("\n");
  let place = Math.floor(lines.length * 0.8);
  while (place < lines.length && !/^[A-Z][a-z]/.test(lines[place] ?? "")) place += 1;
  const top: number[] = [];
  const at: number[] = [];
  const complete: number[] = [];
  const busy: number[] = [];
  const floor: number[] = [];
  const whole: number[] = [];
  let longestGapMs = 0;
  let longestFrameMs = 0;
  let longestSliceMs = 0;
  let longestPieceMs = 0;
  let placeDriftPx = 0;
  let filled = 0;
  for (let run = 0; run < runs; run += 1) {
    const fromTop = await slicedOnce(scroller, body, text, null, `top${run}`);
    top.push(fromTop.firstMs);
    complete.push(fromTop.completeMs);
    busy.push(fromTop.busyMs);
    const down = await slicedOnce(scroller, body, text, place, `place${run}`);
    at.push(down.firstMs);
    placeDriftPx = Math.max(placeDriftPx, down.driftPx);
    for (const one of [fromTop, down]) {
      longestGapMs = Math.max(longestGapMs, one.gapMs);
      longestFrameMs = Math.max(longestFrameMs, one.frameMs);
      longestSliceMs = Math.max(longestSliceMs, one.sliceMs);
      longestPieceMs = Math.max(longestPieceMs, one.pieceMs);
      if (one.filled) filled += 1;
    }
    floor.push(await floorOnce(body, text));
    whole.push(await wholeOnce(body, text, `whole${run}`));
  }
  body.replaceChildren();
  return {
    chars: text.length,
    topMs: median(top),
    placeMs: median(at),
    filled,
    screens: runs * 2,
    longestFrameMs,
    longestGapMs,
    longestSliceMs,
    longestPieceMs,
    completeMs: median(complete),
    busyMs: median(busy),
    floorMs: median(floor),
    wholeMs: median(whole),
    placeDriftPx,
  };
}
