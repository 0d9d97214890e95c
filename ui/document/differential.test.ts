import { describe, expect, it, vi } from "vitest";
import { editLines } from "../testing/randomEdits";
import { testTarget } from "../testing/renderTarget";
import corpus from "./markdown/fixtures/xss-corpus.json";
import { normalizeSource, parseTokens, renderTokens } from "./markdown/pipeline";
import { BodyRenderer } from "./body/bodyRenderer";
import type * as SanitiseModule from "./markdown/sanitise";

// Generated documents, each shown two ways that must agree: the sanitiser's
// cheap path against the sanitiser itself, and a reload after edits against
// a whole render of the edited text. LUMVAR_FUZZ_DOCS asks for more
// documents than the ordinary run's (LUMVAR_FUZZ_SEED for another stream);
// a failure names the seed and the document.

const DOCS = Number(import.meta.env.LUMVAR_FUZZ_DOCS ?? 2000);
// A reload makes five renders of a document, in the test page itself.
const RELOADS = Math.ceil(DOCS / 40);
const SEED = Number(import.meta.env.LUMVAR_FUZZ_SEED ?? 20261218);

/** A repeatable stream of whole numbers below `n` (mulberry32: every bit of it varies). */
function randomStream(seed: number): (n: number) => number {
  let state = seed >>> 0;
  return (n) => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) % n;
  };
}

type Next = (n: number) => number;
const pick = <T>(next: Next, items: readonly T[]): T => items[next(items.length)] as T;

const PAYLOADS = corpus.map(({ payload }) => payload);

// Tags that parse plainly, and those the parser or the sanitiser treats in a
// way of their own (table parts out of place, foreign content, framesets,
// raw text, forms, templates).
const TAGS = (
  "p div span a b i em strong code pre ul li ol table tr td th tbody thead caption col colgroup img " +
  "input br hr details summary h1 h3 blockquote sup kbd frameset frame noframes body html head " +
  "template svg math mi foreignObject desc path image feImage style title textarea select option " +
  "form button noscript plaintext xmp iframe object embed video audio source picture font nobr " +
  "marquee dialog slot x-y center"
).split(" ");
const ATTRIBUTES = (
  "class id name title href src srcset style target rel type align background poster lowsrc " +
  "data-source-line data-source-line-end data-x onerror xlink:href xmlns width open value is " +
  "data-temp-href-target aria-label"
).split(" ");
const VALUES = [
  "",
  "x",
  " x ",
  "0",
  "100000",
  "_blank",
  "image",
  "checkbox",
  "a.png",
  "https://example.com/a",
  "javascript:alert(1)",
  "lumvar-asset://w/a.png",
  "background:url(a.png)",
  "color:red",
  "pane-right",
  "markdown-body note",
  "cookie",
  "a&amp;b",
  "'\"<>",
  "x</style>y",
  "data:image/png;base64,AA==",
];
const MARKDOWN = [
  "# Heading",
  "Some *text* with `code`.",
  "- item",
  "1. first",
  "> quote",
  "```js",
  "```",
  "| a | b |",
  "|---|---|",
  "| 1 | 2 |",
  "    indented",
  "[link](a.md)",
  "![pic](a.png)",
  "Text[^1].",
  "[^1]: Note.",
  "---",
  "$x^2$",
  "> [!NOTE]",
  "<!-- comment -->",
  "<!--",
  "-->",
  "",
  "",
  "",
];
const SPACES = ["", " ", "\n", "\t", "\n\n", "  "];

function generatedTag(next: Next): string {
  const tag = pick(next, TAGS);
  const kind = next(6);
  if (kind === 0) return `</${tag}>`;
  let attributes = "";
  for (let count = next(3); count > 0; count -= 1) {
    const value = pick(next, VALUES);
    const quote = pick(next, ['"', "'", ""]);
    attributes += ` ${pick(next, ATTRIBUTES)}${next(4) === 0 ? "" : `=${quote}${quote ? value : value.replace(/[\s>]/g, "") || "x"}${quote}`}`;
  }
  return `<${tag}${attributes}${kind === 1 ? "/" : ""}>`;
}

/** A payload from the corpus, cut short, cut into, or with a tag or text put in. */
function mutatedPayload(next: Next): string {
  const payload = pick(next, PAYLOADS);
  const at = next(payload.length + 1);
  switch (next(5)) {
    case 0:
      return payload.slice(0, at);
    case 1:
      return payload.slice(at);
    case 2:
      return payload.slice(0, at) + generatedTag(next) + payload.slice(at);
    case 3:
      return (
        payload.slice(0, at) +
        pick(next, SPACES) +
        pick(next, ["<!--x-->", "<!---->", "text", "&lt;"]) +
        payload.slice(at)
      );
    default:
      return payload;
  }
}

function piece(next: Next): string {
  switch (next(4)) {
    case 0:
      return mutatedPayload(next);
    case 1:
      return pick(next, MARKDOWN);
    case 2: {
      let run = "";
      for (let count = 1 + next(4); count > 0; count -= 1) {
        run +=
          pick(next, SPACES) +
          (next(3) === 0 ? pick(next, ["words", "<!--c-->", "&amp;"]) : generatedTag(next));
      }
      return run;
    }
    default:
      return `${generatedTag(next)}${pick(next, SPACES)}${pick(next, MARKDOWN)}${pick(next, SPACES)}${generatedTag(next)}`;
  }
}

/** A document of a few pieces, each on a line or lines of its own, or run together. */
function generatedLines(next: Next): string[] {
  const lines: string[] = [];
  for (let count = 1 + next(8); count > 0; count -= 1) {
    lines.push(...piece(next).split("\n"));
    if (next(2) === 0) lines.push("");
  }
  return lines;
}

/** Every node as a line: its kind, name space, name and attributes (in order), or its text. */
function nodeList(root: Node): string[] {
  const lines: string[] = [];
  const walk = (node: Node, depth: number) => {
    const pad = " ".repeat(depth);
    if (node.nodeType === Node.ELEMENT_NODE) {
      const element = node as Element;
      const attributes = Array.from(
        element.attributes,
        (a) => `${a.namespaceURI ?? ""}:${a.name}=${JSON.stringify(a.value)}`,
      );
      lines.push(`${pad}<${element.namespaceURI ?? ""}:${element.localName} ${attributes.join(" ")}>`);
    } else lines.push(`${pad}${node.nodeType} ${JSON.stringify(node.nodeValue)}`);
    for (const child of Array.from(node.childNodes)) walk(child, depth + 1);
  };
  for (const child of Array.from(root.childNodes)) walk(child, 0);
  return lines;
}

const unsafeHtml = (text: string) => renderTokens(parseTokens(normalizeSource(text), {}), {});

const BATCH = 250;
type Sanitiser = typeof SanitiseModule;
let sanitiser: Sanitiser;

const page = document;
let frame: HTMLIFrameElement | undefined;

/** The sanitiser module loaded anew over a window of its own: a frame's, as a page's frames have. */
async function freshSanitiser(): Promise<Sanitiser> {
  frame?.remove();
  frame = page.createElement("iframe");
  page.body.append(frame);
  const own = frame.contentWindow as unknown as typeof globalThis;
  vi.unstubAllGlobals();
  for (const name of ["window", "document", "DOMParser", "NodeFilter"] as const)
    vi.stubGlobal(name, own[name]);
  vi.resetModules();
  return import("./markdown/sanitise");
}

describe("generated documents", () => {
  it(`take either sanitiser path to the same nodes (${DOCS} documents, seed ${SEED})`, async () => {
    const next = randomStream(SEED);
    let cheap = 0;
    try {
      for (let doc = 0; doc < DOCS; doc += 1) {
        // The test environment's parser slows with every document its window
        // has parsed, so each batch gets a window, and a sanitiser, of its own.
        if (doc % BATCH === 0) sanitiser = await freshSanitiser();
        const text = generatedLines(next).join("\n");
        const html = unsafeHtml(text);
        const view = nodeList(sanitiser.sanitiseToFragment(html));
        const alone = nodeList(sanitiser.purifyToFragment(html));
        if (view.join("\n") !== alone.join("\n"))
          expect(view, `document ${doc}: ${JSON.stringify(text)}`).toEqual(alone);
        if (sanitiser.isPlainMarkupHtml(html)) cheap += 1;
      }
    } finally {
      vi.unstubAllGlobals();
      vi.resetModules();
      frame?.remove();
    }
    // Both paths were taken, often.
    expect(cheap).toBeGreaterThan(DOCS / 20);
    expect(cheap).toBeLessThan(DOCS - DOCS / 20);
  }, 600_000);

  it(`reload after edits to what a whole render shows (${RELOADS} documents, seed ${SEED})`, () => {
    const next = randomStream(SEED + 1);
    const pool = generatedLines(next);
    for (let doc = 0; doc < RELOADS; doc += 1) {
      let lines = generatedLines(next);
      for (let extra = 0; extra < 3; extra += 1) pool.push(...generatedLines(next));
      const live = document.createElement("div");
      BodyRenderer.of(live).render(testTarget(lines.join("\n"), "same file"));
      for (let edit = 0; edit < 4; edit += 1) {
        lines = editLines(lines, next(lines.length + 1), next, pool);
        const text = lines.join("\n");
        BodyRenderer.of(live).render(testTarget(text, "same file"));
        const whole = document.createElement("div");
        BodyRenderer.of(whole).render(testTarget(text));
        const where = `document ${doc}, edit ${edit}: ${JSON.stringify(text)}`;
        if (live.innerHTML !== whole.innerHTML) {
          expect(live.textContent, where).toBe(whole.textContent);
          expect(live.innerHTML, where).toBe(whole.innerHTML);
        }
      }
    }
  }, 600_000);
});

// Found by the runs above: markup a piece of a document parses differently
// on its own than within the whole.
describe("a reload after an edit shows what a whole render shows", () => {
  it.each([
    ["a frameset block in the middle", "A.\n\n<frameset>words\n\nB.\n", "words", "words, edited"],
    ["a frameset block first", "<frameset>words\n\nB.\n", "words", "words, edited"],
    ["a frameset inline", "A.\n\nSome <frameset> words\n\nB.\n", "words", "words, edited"],
  ])("%s", (_name, before, word, edited) => {
    const live = document.createElement("div");
    BodyRenderer.of(live).render(testTarget(before, "same file"));
    expect(live.textContent).toContain(word);
    const after = before.replace(word, edited);
    BodyRenderer.of(live).render(testTarget(after, "same file"));
    const whole = document.createElement("div");
    BodyRenderer.of(whole).render(testTarget(after));
    expect(live.textContent).toContain(edited);
    expect(live.innerHTML).toBe(whole.innerHTML);
  });
});
