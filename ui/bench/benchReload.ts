import { ChangeTracker } from "../document/changeTracker";
import { BlockIndex } from "../document/blockIndex";
import { forgetHighlights } from "../document/highlight";
import { normalizeSource, parseTokens, renderTokens } from "../document/pipeline";
import { renderDocumentBody } from "../document/renderCycle";
import { benchTarget, buildBenchDocument } from "./benchRender";

// Building blocks for the reload benchmark that runs inside the real web
// view: what a reload of a 1 MB document costs when one paragraph changed,
// against rendering it whole, and the first render against the static floor.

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
  /** The first render of the document, up to layout, in milliseconds (median). */
  readonly firstMs: number;
  /** markdown-it with highlighting, the HTML inserted as it is, layout: no sanitiser, no passes, in milliseconds (median). */
  readonly floorMs: number;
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
 * layout; then first renders against the static floor.
 */
export function measureReload(body: HTMLElement, runs = 5): ReloadTimings {
  const base = buildBenchDocument();
  const target = benchTarget;
  const changes = new ChangeTracker();
  const index = new BlockIndex();
  const steps = new Map<string, number[]>();
  const record = (step: string, ms: number) => steps.set(step, [...(steps.get(step) ?? []), ms]);
  const cycle = (before: string, after: string, reuseKey: string) => {
    const prefix = reuseKey === "kept" ? "reload" : "whole";
    const times = [performance.now()];
    changes.rendered();
    // The render's own steps, as it marks them, for the reload that keeps blocks.
    let markedAt = times[0] ?? 0;
    const phases = new Map<string, number>();
    const mark = (phase: string) => {
      const now = performance.now();
      phases.set(phase, (phases.get(phase) ?? 0) + now - markedAt);
      markedAt = now;
    };
    renderDocumentBody(body, target(after, reuseKey), mark);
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
  renderDocumentBody(body, target(base, "kept"));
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
    renderDocumentBody(body, target(next, "kept"));
    layout(body);
    index.rebuild(body);
    text = next;
  }
  const first: number[] = [];
  const floor: number[] = [];
  for (let run = 0; run < runs; run += 1) {
    body.replaceChildren();
    forgetHighlights();
    let start = performance.now();
    renderDocumentBody(body, target(base, `first${run}`));
    layout(body);
    first.push(performance.now() - start);
    body.replaceChildren();
    forgetHighlights();
    start = performance.now();
    body.innerHTML = renderTokens(parseTokens(normalizeSource(base), {}), {});
    layout(body);
    floor.push(performance.now() - start);
  }
  return {
    chars: base.length,
    reloadMs: median(reload),
    wholeMs: median(whole),
    reloadRenderMs: median(reloadRender),
    kept,
    nodes,
    firstMs: median(first),
    floorMs: median(floor),
    steps: Object.fromEntries(Array.from(steps, ([step, times]) => [step, median(times)])),
  };
}
