import { describe, expect, it } from "vitest";
import { FindSession } from "./findSession";
import { renderMarkdown } from "../markdown/pipeline";
import {
  clearHighlights,
  highlightMatches,
  MAX_SEARCH_HITS,
  searchCountText,
  SEARCH_HIT_CLASS,
  stepIndex,
} from "./search";

function rendered(markdown: string): HTMLElement {
  const body = document.createElement("div");
  body.innerHTML = renderMarkdown(markdown);
  document.body.replaceChildren(body);
  return body;
}

const hitTexts = (hits: readonly HTMLElement[]) => hits.map((hit) => hit.textContent);

describe("highlightMatches", () => {
  it.each([
    ["any case", "The cat, THE dog and the end", "the", ["The", "THE", "the"]],
    ["half a word in bold", "un**bold**ed words", "nbo", []],
    ["a whole bold word", "un**bold**ed words", "bold", ["bold"]],
    ["inline code", "run `make check` now", "make", ["make"]],
    ["link text", "see [the Guide](guide.md)", "guide", ["Guide"]],
    ["front matter, folded", "---\ntitle: Secret plan\n---\n\nbody", "secret", ["Secret"]],
    ["fenced code", "```js\nconst answer = 42;\n```", "ANSWER", ["answer"]],
    ["no overlaps", "aaaaa", "aa", ["aa", "aa"]],
    ["offsets after a letter whose lower case is longer", "İİ then", "then", ["then"]],
    ["a final sigma, whatever the words around it", "*ΟΔΟΣ*ΤΕΣΤ", "οδος", ["ΟΔΟΣ"]],
    ["an inner sigma typed as a final one", "ΟΔΟΣΤΕΣΤ", "οδος", ["ΟΔΟΣ"]],
    ["no match", "nothing here", "absent", []],
  ])("%s", (_, markdown, query, expected) => {
    const hits = highlightMatches(rendered(markdown), query);
    expect(hitTexts(hits)).toEqual(expected);
    for (const hit of hits) expect(hit.matches(`mark.${SEARCH_HIT_CLASS}`)).toBe(true);
  });

  it("marks inline code inside the code element and front matter inside its folded block", () => {
    const body = rendered("---\nowner: Ann\n---\n\nCall `owner()` first");
    const hits = highlightMatches(body, "owner");
    expect(hits.map((hit) => hit.parentElement?.closest("code, details")?.localName)).toEqual([
      "details",
      "code",
    ]);
  });

  it("never looks inside svg", () => {
    const body = document.createElement("div");
    body.innerHTML =
      '<p>Start node</p><div class="lumvar-mermaid"><svg><g><text>Start</text></g>' +
      "<foreignObject><div><span>Start label</span></div></foreignObject></svg></div><p>start</p>";
    expect(hitTexts(highlightMatches(body, "start"))).toEqual(["Start", "start"]);
    expect(body.querySelector("svg mark")).toBeNull();
  });

  it("skips a typeset formula's MathML, which the reader never sees", () => {
    const body = document.createElement("div");
    body.innerHTML =
      '<p>sum <span class="katex"><span class="katex-mathml"><math><semantics><mi>sum</mi>' +
      '<annotation encoding="application/x-tex">\\sum</annotation></semantics></math></span>' +
      '<span class="katex-html" aria-hidden="true"><span class="mop">sum</span></span></span></p>';
    expect(highlightMatches(body, "sum").map((hit) => hit.parentElement?.className)).toEqual(["", "mop"]);
    expect(body.querySelector(".katex-mathml mark")).toBeNull();
  });

  it("finds nothing for an empty query", () => {
    const body = rendered("some text");
    expect(highlightMatches(body, "")).toEqual([]);
    expect(body.querySelector("mark")).toBeNull();
  });

  it(`stops at ${MAX_SEARCH_HITS} hits, in document order`, () => {
    const body = rendered(Array.from({ length: 21 }, (_, p) => `p${p} ${"x ".repeat(100)}`).join("\n\n"));
    const hits = highlightMatches(body, "x");
    expect(hits).toHaveLength(MAX_SEARCH_HITS);
    expect(body.querySelectorAll("mark")).toHaveLength(MAX_SEARCH_HITS);
    const all = Array.from(body.querySelectorAll("mark"));
    expect(hits.every((hit, i) => hit === all[i])).toBe(true);
    expect(hits[MAX_SEARCH_HITS - 1]?.closest("p")?.textContent?.startsWith("p19 ")).toBe(true);
  });
});

describe("clearHighlights", () => {
  const SAMPLE = [
    "---",
    "title: The plan",
    "---",
    "",
    "# The heading",
    "",
    "The **bold the** and `the code` then [the link](x.md).",
    "",
    "| the | cell |",
    "|---|---|",
    "| theme | the |",
    "",
    "```",
    "the the the",
    "```",
  ].join("\n");

  it("restores the text and its nodes exactly", () => {
    const body = rendered(SAMPLE);
    const before = body.innerHTML;
    const nodes = body.querySelectorAll("*").length;
    const texts = () => {
      const walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT);
      let count = 0;
      while (walker.nextNode()) count += 1;
      return count;
    };
    const textNodes = texts();
    const hits = highlightMatches(body, "the");
    expect(hits.length).toBeGreaterThan(10);
    clearHighlights(hits);
    expect(body.innerHTML).toBe(before);
    expect(body.querySelectorAll("*")).toHaveLength(nodes);
    expect(texts()).toBe(textNodes);
  });

  it("skips hits that have left the document and clears the rest", () => {
    const body = rendered("the first\n\nthe second");
    const hits = highlightMatches(body, "the");
    const gone = body.querySelector("p");
    gone?.remove();
    clearHighlights(hits);
    expect(body.querySelector("mark")).toBeNull();
    expect(body.textContent).toContain("the second");
  });
});

describe("the count and the steps", () => {
  it.each([
    [12, 2, "the", "3/12"],
    [0, 0, "zzz", "0 hits"],
    [0, 0, "", ""],
    [MAX_SEARCH_HITS, 0, "e", "1/2000+"],
  ])("%i hits at %i for %j read %j", (count, index, query, text) => {
    expect(searchCountText(count, index, query)).toBe(text);
  });

  it.each([
    [0, 3, 1, 1],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [0, 0, 1, -1],
  ] as const)("from %i of %i by %i is %i", (index, count, step, next) => {
    expect(stepIndex(index, count, step)).toBe(next);
  });
});

describe("FindSession", () => {
  // A scroller with no layout: revealing any hit centres it by moving half
  // the height, so a changed scrollTop tells that the search scrolled.
  function fakeScroller() {
    const scroller = document.createElement("div");
    Object.defineProperty(scroller, "clientHeight", { value: 100 });
    let top = 0;
    Object.defineProperty(scroller, "scrollTop", {
      get: () => top,
      set: (value: number) => (top = value),
    });
    return { scroller, moved: () => top !== 0, reset: () => (top = 0) };
  }
  const current = (body: HTMLElement) =>
    Array.from(body.querySelectorAll("mark")).findIndex((mark) => mark.classList.contains("current"));

  it("starts a new query at its first hit and scrolls; keeps the index, capped, when run again", () => {
    const { scroller, moved, reset } = fakeScroller();
    const session = new FindSession();
    let body = rendered("the a the b the c the");
    session.run(body, "  the ", true, scroller);
    expect(session.getSnapshot()).toEqual({ count: 4, index: 0, searched: "the" });
    expect(moved()).toBe(true);
    for (let i = 0; i < 3; i += 1) session.step(1, scroller);
    session.step(1, scroller);
    expect(session.getSnapshot().index).toBe(0);
    session.step(-1, scroller);
    expect(current(body)).toBe(3);

    // A reload with fewer occurrences: same query, index capped, no scroll.
    reset();
    session.forgetHits();
    body = rendered("the a the");
    session.run(body, "the", true, scroller);
    expect(session.getSnapshot()).toEqual({ count: 2, index: 1, searched: "the" });
    expect(current(body)).toBe(1);
    expect(moved()).toBe(false);
  });

  it("closing clears the marks; reopening marks the first hit again without scrolling", () => {
    const { scroller, moved, reset } = fakeScroller();
    const session = new FindSession();
    const body = rendered("one two one two one");
    const before = body.innerHTML;
    session.run(body, "one", true, scroller);
    session.step(1, scroller);
    session.run(body, "one", false, scroller);
    expect(body.innerHTML).toBe(before);
    expect(session.getSnapshot()).toEqual({ count: 0, index: 0, searched: "" });
    reset();
    session.run(body, "one", true, scroller);
    expect(session.getSnapshot()).toEqual({ count: 3, index: 0, searched: "one" });
    expect(current(body)).toBe(0);
    expect(moved()).toBe(false);
  });

  it("a query of spaces finds nothing and shows no count; typing the old query again scrolls", () => {
    const { scroller, moved, reset } = fakeScroller();
    const session = new FindSession();
    const body = rendered("one two");
    session.run(body, "two", true, scroller);
    session.run(body, "   ", true, scroller);
    const { count, index, searched } = session.getSnapshot();
    expect(searchCountText(count, index, searched)).toBe("");
    expect(body.querySelector("mark")).toBeNull();
    reset();
    session.run(body, "two", true, scroller);
    expect(moved()).toBe(true);
  });
});
