import { benchTarget, buildBenchDocument } from "./benchRender";
import { BodyRenderer } from "../document/body/bodyRenderer";
import {
  clearHighlights,
  highlightMatches,
  MAX_SEARCH_HITS,
  SEARCH_HIT_CLASS,
} from "../document/find/search";

// Building blocks for the find benchmark that runs inside the real web view:
// searches of a rendered 1 MB document and of a plain-text one, each timed
// for its DOM edits and for the style and layout the next frame would pay.

/** Milliseconds (median) of one search and of clearing it, with the frame work each brings. */
export interface FindTimings {
  readonly query: string;
  readonly hits: number;
  /** highlightMatches alone. */
  readonly markMs: number;
  /** Style and layout of the marked document, as the next frame computes them. */
  readonly markLayoutMs: number;
  /** clearHighlights alone. */
  readonly clearMs: number;
  readonly clearLayoutMs: number;
  /** The same hits unwrapped and their parents joined with the engine's own Node.normalize. */
  readonly clearNativeMs: number;
}

export interface FindBenchResult {
  readonly chars: number;
  readonly plainChars: number;
  /** Gathering every text node of the rendered document up front, as an eager search would. */
  readonly collectAllMs: number;
  /** Laying out the whole rendered document once more (its width changed by a pixel). */
  readonly fullLayoutMs: number;
  /** Inserting the plain-text document and laying it out, as the view shows it. */
  readonly plainShowMs: number;
  readonly rendered: readonly FindTimings[];
  readonly plain: readonly FindTimings[];
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? 0;
}

function settleLayout(body: HTMLElement): void {
  void body.ownerDocument.defaultView?.getComputedStyle(body.lastElementChild ?? body).position;
  void body.offsetHeight;
}

function unwrapNative(hits: readonly HTMLElement[]): void {
  const parents = new Set<Node>();
  for (const hit of hits) {
    const parent = hit.parentNode;
    if (!parent) continue;
    hit.replaceWith(...hit.childNodes);
    parents.add(parent);
  }
  for (const parent of parents) parent.normalize();
}

function timeQuery(body: HTMLElement, query: string, runs: number): FindTimings {
  const mark: number[] = [];
  const markLayout: number[] = [];
  const clear: number[] = [];
  const clearLayout: number[] = [];
  const clearNative: number[] = [];
  const before = body.innerHTML.length;
  let hits = 0;
  for (let run = 0; run < runs; run += 1) {
    let start = performance.now();
    const found = highlightMatches(body, query);
    mark.push(performance.now() - start);
    hits = found.length;
    start = performance.now();
    settleLayout(body);
    markLayout.push(performance.now() - start);
    start = performance.now();
    clearHighlights(found);
    clear.push(performance.now() - start);
    start = performance.now();
    settleLayout(body);
    clearLayout.push(performance.now() - start);

    const again = highlightMatches(body, query);
    settleLayout(body);
    start = performance.now();
    unwrapNative(again);
    clearNative.push(performance.now() - start);
    settleLayout(body);
  }
  if (body.querySelector(`.${SEARCH_HIT_CLASS}`) || body.innerHTML.length !== before)
    throw new Error(`clearing "${query}" did not restore the document`);
  return {
    query,
    hits,
    markMs: median(mark),
    markLayoutMs: median(markLayout),
    clearMs: median(clear),
    clearLayoutMs: median(clearLayout),
    clearNativeMs: median(clearNative),
  };
}

function renderInto(body: HTMLElement, content: string): void {
  new BodyRenderer(body).render(benchTarget(content));
  settleLayout(body);
}

/**
 * Times searches in `body` (a `.markdown-body` attached to the page): a
 * one-letter query, which reaches the hit limit early; a word spread over
 * the whole document; and a query found nowhere, which walks every text
 * node. Then the same in plain-text mode, where the document is one text
 * node.
 */
export function measureFind(body: HTMLElement, runs = 7): FindBenchResult {
  const text = buildBenchDocument();
  renderInto(body, text);
  const queries = ["e", "section", "zqxj"];
  // One unmeasured pass warms the engine and the page's style caches.
  for (const query of queries) timeQuery(body, query, 1);
  const rendered = queries.map((query) => timeQuery(body, query, runs));
  const collect: number[] = [];
  for (let run = 0; run < runs; run += 1) {
    const start = performance.now();
    const walker = body.ownerDocument.createTreeWalker(body, NodeFilter.SHOW_TEXT);
    const nodes: Node[] = [];
    while (walker.nextNode()) nodes.push(walker.currentNode);
    collect.push(performance.now() - start);
  }

  const relayout: number[] = [];
  for (let run = 0; run < runs; run += 1) {
    const start = performance.now();
    body.style.maxWidth = run % 2 === 0 ? "1011px" : "";
    settleLayout(body);
    relayout.push(performance.now() - start);
  }
  body.style.maxWidth = "";

  let plainText = text;
  while (plainText.length <= 1_500_000) plainText += `\n${text}`;
  const shown = performance.now();
  renderInto(body, plainText);
  const plainShowMs = performance.now() - shown;
  // Each layout of a multi-megabyte block takes long; fewer runs keep the benchmark short.
  const plain = queries.map((query) => timeQuery(body, query, Math.min(runs, 3)));
  if (rendered[0] && rendered[0].hits !== MAX_SEARCH_HITS)
    throw new Error(`a one-letter search made ${rendered[0].hits} hits`);
  return {
    chars: text.length,
    plainChars: plainText.length,
    collectAllMs: median(collect),
    fullLayoutMs: median(relayout),
    plainShowMs,
    rendered,
    plain,
  };
}
