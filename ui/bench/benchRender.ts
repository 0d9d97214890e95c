import MarkdownIt from "markdown-it";
import { forgetHighlights, REGISTERED_LANGUAGES } from "../document/markdown/highlight";
import { loadKatex } from "../document/passes/katexLoader";
import { forgetMath } from "../document/passes/mathPass";
import { BodyRenderer, type RenderTarget } from "../document/body/bodyRenderer";

// Building blocks for the render benchmark that runs inside the real web view:
// a large, realistic document, and the two timings it compares.

// The baseline: markdown-it on its own, with the same syntax switched on but
// none of the highlighting, plug-ins, sanitising or DOM work the view adds.
const bareEngine = new MarkdownIt("default", { html: true, linkify: true });

const WORDS = (
  "the viewer renders markdown documents written by coding assistants while they work on a project " +
  "every change on disk is shown within moments and the reader keeps their place in long files " +
  "tables lists and fenced code blocks appear in design notes plans reviews and changelogs alike"
).split(" ");

const SNIPPETS: Readonly<Record<string, string>> = {
  javascript:
    "export function total(items) {\n  return items.reduce((sum, item) => sum + item.price * item.qty, 0);\n}",
  typescript:
    "interface Item { price: number; qty: number }\nexport const total = (items: Item[]): number =>\n  items.reduce((s, i) => s + i.price * i.qty, 0);",
  python:
    'def total(items):\n    """Sum of price times quantity."""\n    return sum(i.price * i.qty for i in items)',
  rust: "pub fn total(items: &[Item]) -> u64 {\n    items.iter().map(|i| i.price * i.qty as u64).sum()\n}",
  go: "func Total(items []Item) int {\n\tsum := 0\n\tfor _, it := range items {\n\t\tsum += it.Price * it.Qty\n\t}\n\treturn sum\n}",
  c: "int total(const struct item *items, size_t n) {\n    int sum = 0;\n    for (size_t i = 0; i < n; i++) sum += items[i].price * items[i].qty;\n    return sum;\n}",
  cpp: "template <typename R> auto total(const R& items) {\n  return std::accumulate(items.begin(), items.end(), 0,\n      [](int s, const auto& i) { return s + i.price * i.qty; });\n}",
  bash: 'for f in "$@"; do\n  if [[ -f "$f" ]]; then wc -l "$f"; fi\ndone | sort -n | tail -5',
  json: '{\n  "name": "lumvar",\n  "version": "1.0.0",\n  "items": [{ "price": 3, "qty": 2 }, { "price": 5, "qty": 1 }]\n}',
  yaml: "name: build\non: [push]\njobs:\n  test:\n    runs-on: ubuntu-latest\n    steps:\n      - run: make check",
  sql: "SELECT customer_id, SUM(price * qty) AS total\nFROM orders\nWHERE created_at > NOW() - INTERVAL '7 days'\nGROUP BY customer_id ORDER BY total DESC;",
  xml: '<config version="2">\n  <item price="3" qty="2"/>\n  <!-- comment -->\n  <item price="5" qty="1"/>\n</config>',
  css: ".markdown-body pre {\n  padding: 16px;\n  overflow: auto;\n  background-color: var(--bg, #f6f8fa);\n}",
  diff: "--- a/total.js\n+++ b/total.js\n@@ -1,3 +1,3 @@\n-  return items.length;\n+  return items.reduce((s, i) => s + i.qty, 0);",
};

function snippet(language: string): string {
  return (
    SNIPPETS[language] ??
    `# ${language} example\nvalue = compute("${language}", 42)\nif value > 10 then print(value) end\nlist = [1, 2, 3]`
  );
}

/** A small deterministic generator, so every run measures the same text. */
function generator(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state;
  };
}

function sentence(next: () => number): string {
  const words = Array.from({ length: 8 + (next() % 12) }, () => WORDS[next() % WORDS.length] ?? "text");
  const at = next() % words.length;
  words[at] =
    ["`render()`", "**bold**", "*soft*", "[notes](notes/plan.md)", "see docs/guide.md"][next() % 5] ?? "x";
  const text = words.join(" ");
  return `${text.charAt(0).toUpperCase()}${text.slice(1)}.`;
}

function section(index: number, next: () => number): string {
  const parts = [`## Section ${index}: ${sentence(next).slice(0, 40)}`, ""];
  for (let p = 0; p < 3; p += 1) parts.push(Array.from({ length: 5 }, () => sentence(next)).join(" "), "");
  parts.push("| Name | Kind | Size | Owner | Notes |", "|---|---|---:|---|---|");
  for (let r = 0; r < 8; r += 1)
    parts.push(`| item-${index}-${r} | file | ${next() % 9999} | team ${r} | ${sentence(next)} |`);
  parts.push(
    "",
    "- [x] done item",
    "- [ ] open item with `code`",
    "  1. nested step one",
    "  2. nested step two",
    "",
  );
  return parts.join("\n");
}

function fence(index: number): string {
  const language = REGISTERED_LANGUAGES[index % REGISTERED_LANGUAGES.length] ?? "plaintext";
  // Every block differs, as in a real document, so none is highlighted from memory of another.
  const body = Array.from({ length: 6 }, (_, part) => `${snippet(language)}\nitem_${index}_${part}`).join(
    "\n\n",
  );
  return `\`\`\`${language}\n${body}\n\`\`\`\n`;
}

/** The document the benchmarks render: a file in a folder of its own, with no clipboard and no notices. */
export function benchTarget(content: string, reuseKey?: string): RenderTarget {
  return {
    filePath: "/bench/doc.md",
    content,
    roots: ["/bench"],
    ...(reuseKey === undefined ? {} : { reuseKey }),
    copyText: () => Promise.resolve(),
    onNotice: () => undefined,
  };
}

/**
 * About `targetChars` of Markdown: sections of prose with inline markup and
 * file names, a table and lists, with exactly `fences` fenced code blocks
 * cycling through the registered languages, spread evenly between them.
 * The same text on every call.
 */
export function buildBenchDocument(targetChars = 1_000_000, fences = 200): string {
  const next = generator(20240611);
  const code = Array.from({ length: fences }, (_, i) => fence(i));
  let budget = targetChars - code.reduce((sum, block) => sum + block.length + 1, 0);
  const sections: string[] = [];
  while (budget > 0 || sections.length === 0) {
    const text = section(sections.length + 1, next);
    sections.push(text);
    budget -= text.length + 1;
  }
  const parts = ["# Benchmark document", ""];
  sections.forEach((text, i) => {
    parts.push(text);
    const from = Math.floor((i * fences) / sections.length);
    const to = Math.floor(((i + 1) * fences) / sections.length);
    parts.push(...code.slice(from, to));
  });
  return parts.join("\n");
}

export interface RenderTimings {
  /** markdown-it's own render of the text, in milliseconds (median). */
  readonly bareMs: number;
  /** The view's whole first render of the text: render, sanitise, post-passes and layout, in milliseconds (median). */
  readonly cycleMs: number;
  readonly ratio: number;
  /** The same text rendered again, as on a reload or a change of colour scheme, in milliseconds (median). */
  readonly rerenderMs: number;
  /** The median time of each step of the first render and of the render again, in cycle order, in milliseconds. */
  readonly phases: Readonly<Record<string, readonly [first: number, again: number]>>;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? 0;
}

/** Times the steps of one cycle: each mark closes the step since the previous one. */
function phaseClock(phases: Map<string, number[]>): (phase: string) => void {
  let last = performance.now();
  return (phase) => {
    const now = performance.now();
    phases.set(phase, [...(phases.get(phase) ?? []), now - last]);
    last = now;
  };
}

/** One whole cycle into `body`, up to the layout the reader would wait for. */
function cycle(body: HTMLElement, target: RenderTarget, mark: (phase: string) => void): void {
  // A renderer of its own each time: nothing is kept from the cycle before.
  new BodyRenderer(body, { phase: mark }).render(target);
  // Reading computed style and then a layout property forces the style
  // recalculation and the layout.
  void body.ownerDocument.defaultView?.getComputedStyle(body.lastElementChild ?? body).position;
  mark("style");
  void body.offsetHeight;
  mark("layout");
}

/**
 * Times markdown-it alone and the view's cycle in the same page, alternating
 * so neither profits from a warmer engine. Each cycle starts with nothing
 * highlighted from memory; a second render of the same text follows it.
 * `body` should be a `.markdown-body` attached to the page so style and
 * layout are real.
 */
export function measureRender(body: HTMLElement, text: string, runs = 5): RenderTimings {
  const bare: number[] = [];
  const first: number[] = [];
  const again: number[] = [];
  const firstPhases = new Map<string, number[]>();
  const againPhases = new Map<string, number[]>();
  const target = benchTarget(text);
  for (let run = 0; run < runs; run += 1) {
    let start = performance.now();
    bareEngine.render(text);
    bare.push(performance.now() - start);
    forgetHighlights();
    start = performance.now();
    cycle(body, target, phaseClock(firstPhases));
    first.push(performance.now() - start);
    start = performance.now();
    cycle(body, target, phaseClock(againPhases));
    again.push(performance.now() - start);
  }
  const bareMs = median(bare);
  const cycleMs = median(first);
  return {
    bareMs,
    cycleMs,
    ratio: bareMs > 0 ? cycleMs / bareMs : 0,
    rerenderMs: median(again),
    phases: Object.fromEntries(
      Array.from(firstPhases, ([phase, times]) => [
        phase,
        [median(times), median(againPhases.get(phase) ?? [])],
      ]),
    ),
  };
}

function inlineFormula(index: number): string {
  return [
    `$x_{${index}}^2 + y_{${index}}^2 = r^2$`,
    `$\\frac{${index}}{n+1}$`,
    `$\\alpha_{${index}} \\leq \\sqrt{\\beta + ${index}}$`,
    `$\\mathbb{E}[X_{${index}}] = \\mu$`,
  ][index % 4] as string;
}

function displayFormula(index: number): string {
  return (
    `$$\n\\sum_{k=1}^{${index + 10}} \\frac{k^2}{k + ${index}} = ` +
    `\\int_0^{${index + 1}} \\left( t^2 + \\frac{1}{1+t} \\right) dt\n$$\n`
  );
}

/**
 * The render benchmark's document (or `base`) with `inline` formulas in paragraphs of
 * ten and `display` formula blocks, spread evenly through its sections.
 * Every formula differs, so none is typeset from memory of another.
 */
export function buildMathBenchDocument(inline = 200, display = 20, base = buildBenchDocument()): string {
  const sections = base.split("\n## ");
  const paragraphs = Math.ceil(inline / 10);
  const inserts = Math.max(paragraphs, display);
  const out: string[] = [];
  let formula = 0;
  sections.forEach((text, i) => {
    out.push(i === 0 ? text : `## ${text}`);
    const from = Math.floor((i * inserts) / sections.length);
    const to = Math.floor(((i + 1) * inserts) / sections.length);
    for (let at = from; at < to; at += 1) {
      if (at < paragraphs) {
        const count = Math.min(10, inline - formula);
        const words = Array.from({ length: count }, (_, k) => `term ${k} is ${inlineFormula(formula + k)}`);
        formula += count;
        out.push(`With ${words.join(", and ")}.\n`);
      }
      if (at < display) out.push(displayFormula(at));
    }
  });
  return out.join("\n");
}

export interface MathTimings {
  /** The whole cycle of the document without formulas, in milliseconds (median). */
  readonly plainMs: number;
  /** The whole cycle of the same document with formulas, none remembered, in milliseconds (median). */
  readonly mathMs: number;
  /** The document with formulas rendered once more, as on a reload, in milliseconds (median). */
  readonly againMs: number;
  /** The "math" step alone, first and again, in milliseconds (median). */
  readonly typesetMs: readonly [first: number, again: number];
  readonly formulas: number;
}

/**
 * Makes sure KaTeX is in, then times the cycle of the benchmark document
 * without and with formulas, alternating.
 */
export async function measureMath(
  body: HTMLElement,
  runs = 5,
  plainText = buildBenchDocument(),
  mathText = buildMathBenchDocument(),
): Promise<MathTimings> {
  await loadKatex();
  const target = benchTarget;
  const plain: number[] = [];
  const first: number[] = [];
  const again: number[] = [];
  const phases = new Map<string, number[]>();
  const againPhases = new Map<string, number[]>();
  for (let run = 0; run < runs; run += 1) {
    forgetHighlights();
    let at = performance.now();
    cycle(body, target(plainText), () => undefined);
    plain.push(performance.now() - at);
    forgetHighlights();
    forgetMath();
    at = performance.now();
    cycle(body, target(mathText), phaseClock(phases));
    first.push(performance.now() - at);
    at = performance.now();
    cycle(body, target(mathText), phaseClock(againPhases));
    again.push(performance.now() - at);
  }
  return {
    plainMs: median(plain),
    mathMs: median(first),
    againMs: median(again),
    typesetMs: [median(phases.get("math") ?? []), median(againPhases.get("math") ?? [])],
    formulas: body.querySelectorAll(".lumvar-math").length,
  };
}
