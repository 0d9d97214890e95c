import { describe, expect, it } from "vitest";
import { renderMarkdown } from "./pipeline";

function render(text: string): HTMLDivElement {
  const host = document.createElement("div");
  host.innerHTML = renderMarkdown(text);
  return host;
}

function lines(element: Element | null | undefined): [string | null, string | null] {
  return [
    element?.getAttribute("data-source-line") ?? null,
    element?.getAttribute("data-source-line-end") ?? null,
  ];
}

describe("footnotes", () => {
  const doc = [
    "Second[^b] first[^a] again[^b].", // 0
    "", // 1
    "[^a]: Note A,", // 2
    "    on two lines.", // 3
    "", // 4
    "Middle.", // 5
    "", // 6
    "[^b]: Note B.", // 7
    "[^unused]: Nobody refers to this.", // 8
  ].join("\n");

  it("numbers notes by first reference and links each reference to its note and back", () => {
    const host = render(doc);
    const refs = Array.from(host.querySelectorAll("sup > a[data-footnote-ref]"), (a) => [
      a.textContent,
      a.getAttribute("href"),
      a.id,
    ]);
    expect(refs).toEqual([
      ["1", "#fn-1", "fnref-1"],
      ["2", "#fn-2", "fnref-2"],
      ["1", "#fn-1", "fnref-1-2"],
    ]);
    const section = host.querySelector(":scope > section.footnotes[data-footnotes]");
    expect(section?.getAttribute("aria-label")).toBe("Footnotes");
    expect(host.lastElementChild).toBe(section);
    const notes = Array.from(section?.querySelectorAll("ol > li") ?? []);
    expect(notes.map((li) => li.id)).toEqual(["fn-1", "fn-2"]);
    expect(notes.map((li) => li.querySelector("p")?.firstChild?.textContent?.trim())).toEqual([
      "Note B.",
      "Note A,\non two lines.",
    ]);
    const back = notes.map((li) =>
      Array.from(li.querySelectorAll("a[data-footnote-backref]"), (a) => a.getAttribute("href")),
    );
    expect(back).toEqual([["#fnref-1", "#fnref-1-2"], ["#fnref-2"]]);
    expect(host.textContent).not.toContain("Nobody refers");
  });

  it("keeps the lines each note was written on, for copying and scroll memory", () => {
    const host = render(doc);
    expect(lines(host.querySelector("#fn-1"))).toEqual(["7", "8"]);
    expect(lines(host.querySelector("#fn-2"))).toEqual(["2", "4"]);
    expect(lines(host.querySelector("#fn-2 > p"))).toEqual(["2", "4"]);
    expect(lines(host.querySelector(":scope > p"))).toEqual(["0", "1"]);
    expect(host.querySelector("section.footnotes")?.hasAttribute("data-source-line")).toBe(false);
  });

  it.each([
    ["a reference without a definition", "Text[^missing] here."],
    ["GitHub has no inline notes", "Text^[inline note] here."],
    ["a label with a space", "Text[^a b].\n\n[^a b]: note"],
    ["in a code span", "`x[^1]`\n\n[^1]: note"],
  ])("stays text: %s", (_name, text) => {
    const host = render(text);
    expect(host.querySelector("[data-footnote-ref], section.footnotes")).toBeNull();
  });
});
