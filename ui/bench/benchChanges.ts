import { benchTarget, buildBenchDocument } from "./benchRender";
import { diffBlocks } from "../document/changes/blockDiff";
import { changeMarks, clearChanges, collectUnits, markChanges } from "../document/changes/changeMarks";
import { ChangeMarkSet } from "../document/changes/markSet";
import { BodyRenderer } from "../document/body/bodyRenderer";
import { diffWords, MAX_WORD_DIFF_TOKENS } from "../document/changes/wordDiff";

// Building blocks for the change-marks benchmark that runs inside the real
// web view: what telling a reader what a reload changed costs on a 1 MB
// document, against the reload's own render.

export interface ChangeTimings {
  readonly chars: number;
  readonly blocks: number;
  /** Marks made for the ten changes. */
  readonly marks: number;
  /** The reload's render cycle (render, post-passes, layout), the baseline, in milliseconds (median). */
  readonly renderMs: number;
  /** The block comparison alone, blocks read from the page, in milliseconds (median). */
  readonly diffMs: number;
  /** The comparison and the marks put on the page, words included, then laid out, in milliseconds (median). */
  readonly markMs: number;
  /** Taking the marks off again, in milliseconds (median). */
  readonly clearMs: number;
  /** A whole rewrite of the document, where the line search gives up, compared block by block, in milliseconds. */
  readonly rewriteMs: number;
  /** Word comparisons of one block at the size limit: a few words changed, and as many as are still marked. */
  readonly wordsAtLimitMs: readonly [few: number, most: number];
  readonly wordLimit: number;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? 0;
}

/**
 * Ten changes spread through the text, as a program rewriting a document
 * makes them: a word replaced in a paragraph, a paragraph inserted, a
 * paragraph deleted, in turn.
 */
export function scatterChanges(text: string, count = 10): string {
  const lines = text.split("\n");
  const prose = lines.flatMap((line, i) => (/^[A-Z][a-z]/.test(line) && line.length > 80 ? [i] : []));
  const picked = new Set(
    Array.from({ length: count }, (_, k) => prose[Math.floor(((k + 0.5) * prose.length) / count)]),
  );
  const out: string[] = [];
  let change = 0;
  for (const [i, line] of lines.entries()) {
    if (!picked.has(i)) {
      out.push(line);
      continue;
    }
    const kind = change % 3;
    change += 1;
    if (kind === 0) out.push(line.replace(/ (\w+) /, " rewritten "));
    else if (kind === 1) out.push(line, "", `A paragraph inserted by the bench, number ${change}.`);
    // kind 2: the paragraph is deleted, its blank line stays
  }
  return out.join("\n");
}

function timed(action: () => void): number {
  const start = performance.now();
  action();
  return performance.now() - start;
}

const LABELS = { added: "Added", changed: "Changed", removed: "Removed" };

/** Times the marks in a `.markdown-body` attached to the page, so layout is real. */
export function measureChanges(body: HTMLElement, runs = 7): ChangeTimings {
  const before = buildBenchDocument();
  const after = scatterChanges(before);
  const renders: number[] = [];
  const diffs: number[] = [];
  const marking: number[] = [];
  const clearing: number[] = [];
  const marked = new ChangeMarkSet();
  const renderer = new BodyRenderer(body);
  let marks = 0;
  for (let run = 0; run < runs; run += 1) {
    renders.push(
      timed(() => {
        renderer.render(benchTarget(after));
        void body.offsetHeight;
      }),
    );
    diffs.push(
      timed(() => {
        diffBlocks(
          before,
          after,
          collectUnits(body).map((unit) => unit.span),
        );
      }),
    );
    marking.push(
      timed(() => {
        markChanges(marked, body, before, after, LABELS);
        void body.offsetHeight;
      }),
    );
    marks = changeMarks(marked, body).length;
    clearing.push(timed(() => clearChanges(marked, body)));
  }
  const spans = collectUnits(body).map((unit) => unit.span);
  const rewritten = after.replace(/[aeiou]/g, "y");
  const rewriteMs = timed(() => void diffBlocks(before, rewritten, spans));
  return {
    chars: after.length,
    blocks: spans.length,
    marks,
    renderMs: median(renders),
    diffMs: median(diffs),
    markMs: median(marking),
    clearMs: median(clearing),
    rewriteMs,
    wordsAtLimitMs: [wordsAtLimit(0.01), wordsAtLimit(0.55)],
    wordLimit: MAX_WORD_DIFF_TOKENS,
  };
}

// One paragraph just under the word limit with a share of its words replaced.
function wordsAtLimit(share: number): number {
  const count = Math.floor(MAX_WORD_DIFF_TOKENS / 2) - 1;
  const words = Array.from({ length: count }, (_, i) => `word${i % 397}`);
  const every = Math.max(Math.round(1 / share), 1);
  const edited = words.map((word, i) => (i % every === 0 ? `new${i}` : word));
  const times: number[] = [];
  for (let run = 0; run < 5; run += 1)
    times.push(timed(() => void diffWords(words.join(" "), edited.join(" "))));
  return median(times);
}
