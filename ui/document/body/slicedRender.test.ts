import { afterEach, describe, expect, it, vi } from "vitest";
import { testTarget } from "../../testing/renderTarget";
import corpus from "../markdown/fixtures/xss-corpus.json";
import { planWhole } from "./blockGroups";
import { renderMarkdown } from "../markdown/pipeline";
import { sanitiseToHtml } from "../markdown/sanitise";
import { BodyRenderer, bodyComplete } from "./bodyRenderer";
import { feedFrames } from "./frameFeed";
import { cutPieces, pieceOrder, type SlicedRender, type SliceStart } from "./slicedRender";

// Pieces of a few blocks each, so a small document is cut in many places.
const TINY = { first: 60, before: 20, piece: 40 };

function whole(content: string): string {
  const body = document.createElement("div");
  document.body.append(body);
  BodyRenderer.of(body).render(testTarget(content));
  const html = body.innerHTML;
  body.remove();
  return html;
}

/** A body with the document's first slice in, and its render (sliced at any size). */
function sliced(content: string, start: SliceStart, reuseKey = "same file") {
  const body = document.createElement("div");
  document.body.replaceChildren(body);
  const slicing = { start, above: (insert: () => void) => insert(), threshold: 0, sizes: TINY };
  // Null when the first slice already held all of it.
  const render: SlicedRender | null = BodyRenderer.of(body).startSliced(
    testTarget(content, reuseKey),
    slicing,
  );
  return { body, render };
}

const MIXED = [
  "---",
  "title: notes",
  "---",
  "# Notes",
  "",
  "Intro with a [link][ref] and a footnote.[^1]",
  "",
  "<div class='box'>",
  "",
  "Inside the box, over *blocks*.",
  "",
  "</div>",
  "",
  "```js",
  "const a = 1;",
  "```",
  "",
  "| a | b |",
  "|---|---|",
  "| 1 | 2 |",
  "",
  "## Notes",
  "",
  "- one",
  "- two <b>bold",
  "",
  "still bold</b> after the list",
  "",
  "$$x^2$$",
  "",
  "> [!NOTE]",
  "> An alert.",
  "",
  ...Array.from({ length: 12 }, (_, i) => `Paragraph ${i} with \`code\` and text.\n`),
  "[ref]: https://example.com",
  "",
  "[^1]: The footnote.",
  "",
].join("\n");

describe("the pieces of a sliced render", () => {
  it.each([
    ["from the top", 0],
    ["from the middle", 5],
    ["from the last group", 9],
  ])("cover every group once, in order, %s", (_, first) => {
    const sizes = [30, 10, 50, 5, 5, 80, 20, 20, 40, 10];
    const order = pieceOrder(sizes, first, TINY);
    expect(order.first.from).toBeLessThanOrEqual(first);
    expect(order.first.to).toBeGreaterThan(first);
    const all = [...order.above, order.first, ...order.below];
    expect(all[0]?.from).toBe(0);
    expect(all.at(-1)?.to).toBe(sizes.length);
    for (const [index, piece] of all.entries()) {
      expect(piece.to).toBeGreaterThan(piece.from);
      if (index > 0) expect(piece.from).toBe(all[index - 1]?.to);
    }
  });

  it("fills a window at the document's end from the groups above it", () => {
    const order = pieceOrder(
      Array.from({ length: 12 }, () => 10),
      11,
      TINY,
    );
    expect(order.first).toEqual({ from: 4, to: 12 });
    expect(order.below).toEqual([]);
  });

  it("cuts at group boundaries only, so raw HTML left open stays with what closes it", () => {
    const text = "Before.\n\n<div>\n\nInside *one*.\n\nInside two.\n\n</div>\n\nAfter.\n";
    const plan = planWhole(text);
    // The open element keeps its blocks in one group: no piece can end inside it.
    expect(plan.groups.map((group) => group.start)).toEqual([0, 2, 10]);
    expect(cutPieces(plan.sizes, 0, plan.groups.length, 1)).toEqual([
      { from: 0, to: 1 },
      { from: 1, to: 2 },
      { from: 2, to: 3 },
    ]);
  });
});

// Headings that share a name, in nested blocks and with inline markup;
// links to definitions further down; the rules that run after the inline parse.
const HEADINGS = [
  "# Notes",
  "",
  "See [the site][site] and https://example.com :tada:.",
  "",
  "## Notes",
  "",
  "- [ ] a task",
  "- [x] done",
  "",
  "> ## Notes",
  ">",
  "> quoted",
  "",
  "- ## Notes `code` in a list",
  "",
  "## Notes-1",
  "",
  "## :rocket: *Launch* <b>now</b>",
  "",
  "> [!WARNING]",
  "> Careful with [site].",
  "",
  "Inline $a+b$ math and <span>html</span>.",
  "",
  "## Notes",
  "",
  "[site]: https://example.org 'Site'",
  "",
].join("\n");

/** The plan's groups rendered one by one and joined, sanitised as the engine's one-go render is. */
function joined(text: string): string {
  const plan = planWhole(text);
  // Out of order, as slices go in: the reader's group first, then those below, then those above.
  const middle = plan.groups.length >> 1;
  const order = [...plan.groups.keys()].slice(middle).concat([...plan.groups.keys()].slice(0, middle));
  const parts: string[] = [];
  for (const index of order) parts[index] = plan.html(index);
  return sanitiseToHtml(parts.join(""));
}

describe("a planned render", () => {
  it.each([
    ["headings, links defined below, task lists, emoji, alerts, math", HEADINGS],
    ["front matter, raw HTML over blocks, footnotes", MIXED],
    ["the same without footnotes", MIXED.replace("[^1]", "").replace("[^1]: The footnote.", "")],
  ])("gives, group by group in any order, what the engine gives in one go: %s", (_, text) => {
    expect(joined(text)).toBe(renderMarkdown(text));
  });

  it("renders each group once however often it is asked", () => {
    const plan = planWhole(HEADINGS);
    const first = plan.groups.map((_, index) => plan.html(index));
    expect(plan.groups.map((_, index) => plan.html(index))).toEqual(first);
    expect(plan.groups.flatMap((group) => group.headings.map(([, id]) => id))).toEqual([
      "notes",
      "notes-1",
      "notes-2",
      "notes-code-in-a-list",
      "notes-1-1",
      "launch-now",
      "notes-3",
    ]);
  });

  it.each(corpus)("gives the engine's one-go render of $kind: $payload", ({ payload }) => {
    const text = `# Notes\n\nFirst [link][l].\n\n${payload}\n\n## Notes\n\nLast.\n\n[l]: https://example.com\n`;
    expect(joined(text)).toBe(renderMarkdown(text));
  });
});

describe("a sliced first render", () => {
  it.each<[string, SliceStart]>([
    ["from the top", null],
    ["from a line in the middle", 30],
    ["from the end", "tail"],
  ])("completes to the page a render in one go makes, %s", (_, start) => {
    const { body, render } = sliced(MIXED, start);
    if (!render) throw new Error("the first slice held the whole document");
    // The first slice is in, and holds the reader's block.
    if (start === 30) expect(body.querySelector('[data-source-line="30"]')).not.toBeNull();
    while (render?.next(0));
    expect(render.done).toBe(true);
    expect(body.innerHTML).toBe(whole(MIXED));
  });

  it("falls back to the whole render when the parser keeps an element open past a boundary", () => {
    // The scan reads the noscript element's content as text up to its end
    // tag; the parser (scripting off) opens the div and ignores that end tag,
    // so the div holds everything after it.
    const text = [
      "# Top",
      "",
      "One.",
      "",
      "a <noscript><div></noscript> b",
      "",
      "Two.",
      "",
      "Three.",
      "",
      "Four.",
    ].join("\n");
    for (const start of [null, 8] as const) {
      const { body, render } = sliced(text, start);
      while (render?.next(0));
      expect(body.innerHTML).toBe(whole(text));
      expect(body.querySelector("div")?.textContent).toContain("Four.");
    }
  });

  it("is remembered for the next reload once complete, and only then", () => {
    const text = MIXED.replace("[^1]", "").replace("[^1]: The footnote.", "");
    const { body, render } = sliced(text, null);
    expect(render).not.toBeNull();
    const heading = body.querySelector("h1");
    // A reload arriving while slices go in renders whole: nothing of the unfinished render is mixed in.
    const early = sliced(text, null);
    BodyRenderer.of(early.body).render(testTarget(`${text}\nA new last line.\n`, "same file"));
    expect(early.body.innerHTML).toBe(whole(`${text}\nA new last line.\n`));
    while (render?.next(0));
    BodyRenderer.of(body).render(testTarget(text.replace("Paragraph 11", "Paragraph eleven"), "same file"));
    expect(body.querySelector("h1")).toBe(heading);
    expect(body.innerHTML).toBe(whole(text.replace("Paragraph 11", "Paragraph eleven")));
  });

  it("goes in whole when the same file changes again before its slices are all in", () => {
    const { body } = sliced(MIXED, null);
    const slicing = { start: null, above: (insert: () => void) => insert(), threshold: 0, sizes: TINY };
    const next = `${MIXED}\nOne more line.\n`;
    expect(BodyRenderer.of(body).startSliced(testTarget(next, "same file"), slicing)).toBeNull();
    expect(body.innerHTML).toBe(whole(next));
    // Another file (another key) is sliced as ever.
    expect(BodyRenderer.of(body).startSliced(testTarget(next, "other file"), slicing)).not.toBeNull();
  });

  it("slices a long file shown again after a short one took its place before its slices were all in", () => {
    const { body } = sliced(MIXED, null);
    const slicing = { start: null, above: (insert: () => void) => insert(), threshold: 200, sizes: TINY };
    expect(BodyRenderer.of(body).startSliced(testTarget("# Short\n", "short file"), slicing)).toBeNull();
    // The reader went back to the long file: not a rewrite arriving while it filled.
    const render = BodyRenderer.of(body).startSliced(testTarget(MIXED, "same file"), slicing);
    expect(render).not.toBeNull();
    while (render?.next(0));
    expect(body.innerHTML).toBe(whole(MIXED));
  });

  it.each(corpus)("keeps out $kind: $payload", ({ payload }) => {
    const text = `# Notes\n\nFirst paragraph.\n\n${payload}\n\nA paragraph.\n\nAnother paragraph.\n\nLast paragraph.\n`;
    // Starting at the payload's line puts slices in below it and above it.
    const { body, render } = sliced(text, 4);
    while (render?.next(0));
    expect(body.innerHTML).toBe(whole(text));
    expect(body.querySelector("script, iframe, object, embed, [onerror], [onload]")).toBeNull();
  });
});

describe("feeding the slices", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  function frames() {
    let queued: FrameRequestCallback[] = [];
    const win = {
      requestAnimationFrame: (callback: FrameRequestCallback) => queued.push(callback),
      cancelAnimationFrame: () => {
        queued = [];
      },
    } as unknown as Window;
    const paint = () => {
      const run = queued;
      queued = [];
      for (const callback of run) callback(0);
      vi.runOnlyPendingTimers();
    };
    return { win, paint };
  }

  it("puts one slice in after each painted frame, and stops when superseded", () => {
    vi.useFakeTimers();
    const { win, paint } = frames();
    const { body, render } = sliced(MIXED, null);
    if (!render) throw new Error("the first slice held the whole document");
    const done = vi.fn();
    const stop = feedFrames(win, () => render.next(0), done, { sliceMs: 0 });
    const before = body.childNodes.length;
    paint();
    expect(body.childNodes.length).toBeGreaterThan(before);
    const after = body.childNodes.length;
    stop();
    paint();
    paint();
    expect(body.childNodes.length).toBe(after);
    expect(done).not.toHaveBeenCalled();
  });

  it("tells when all is in, and print's wait settles with it", async () => {
    vi.useFakeTimers();
    const { win, paint } = frames();
    const { body, render } = sliced(MIXED, 30);
    if (!render) throw new Error("the first slice held the whole document");
    let settle = () => undefined as void;
    BodyRenderer.of(body).fillingUntil(new Promise<void>((resolve) => (settle = resolve)));
    let complete = false;
    void bodyComplete(body).then(() => (complete = true));
    const done = vi.fn(() => settle());
    feedFrames(win, () => render.next(0), done, { sliceMs: 0 });
    for (let frame = 0; frame < 100 && !render.done; frame += 1) paint();
    expect(done).toHaveBeenCalledOnce();
    await vi.waitFor(() => expect(complete).toBe(true));
    expect(body.innerHTML).toBe(whole(MIXED));
  });
});
