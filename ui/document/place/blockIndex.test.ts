import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { BlockIndex } from "./blockIndex";
import { BodyRenderer } from "../body/bodyRenderer";

// jsdom lays nothing out: every element is given a height here, except those
// marked data-empty, so the index's own rules are what is tested.
let restore: PropertyDescriptor | undefined;
beforeEach(() => {
  restore = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetHeight");
  Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
    configurable: true,
    get(this: HTMLElement) {
      return this.hasAttribute("data-empty") ? 0 : 20;
    },
  });
});
afterEach(() => {
  if (restore) Object.defineProperty(HTMLElement.prototype, "offsetHeight", restore);
});

function bodyOf(html: string): HTMLElement {
  const body = document.createElement("div");
  body.innerHTML = html;
  return body;
}

describe("BlockIndex", () => {
  it("keeps blocks with a numeric line and a height, leaving out those inside a closed details", () => {
    const body = bodyOf(`
      <details class="lumvar-frontmatter" data-source-line="0"><summary>Front matter</summary><pre>a: 1</pre></details>
      <p data-source-line="4">one</p>
      <p data-source-line="x5">not a number</p>
      <p data-source-line="6" data-empty>empty</p>
      <details><summary>More</summary><p data-source-line="8">hidden</p><ul data-source-line="10"><li data-source-line="10">hidden too</li></ul></details>
      <details open><summary>Open</summary><p data-source-line="14">shown</p></details>
      <ul data-source-line="18"><li data-source-line="18"><p data-source-line="18">nested</p></li></ul>`);
    const index = new BlockIndex();
    index.rebuild(body);
    expect(index.sourceLines).toEqual([0, 4, 14, 18, 18, 18]);

    body.querySelector("details:not([open]):not(.lumvar-frontmatter)")?.setAttribute("open", "");
    index.rebuild(body);
    expect(index.sourceLines).toEqual([0, 4, 8, 10, 10, 14, 18, 18, 18]);
  });

  it("leaves out blocks whose line comes before one above them, so its lines stay in order", () => {
    // Footnote definitions, drawn at the end, written in the middle.
    const body = bodyOf(`
      <p data-source-line="0">intro</p>
      <p data-source-line="8">end</p>
      <section class="footnotes"><ol><li data-source-line="4"><p data-source-line="4">note</p></li></ol></section>
      <p data-source-line="2">raw HTML claiming an early line</p>
      <p data-source-line="12">after</p>`);
    const index = new BlockIndex();
    index.rebuild(body);
    expect(index.sourceLines).toEqual([0, 8, 12]);
  });

  it("clamps its hint into the rebuilt list", () => {
    const index = new BlockIndex();
    index.rebuild(
      bodyOf(`<p data-source-line="1">a</p><p data-source-line="2">b</p><p data-source-line="3">c</p>`),
    );
    index.hint = 2;
    index.rebuild(bodyOf(`<p data-source-line="1">a</p>`));
    expect(index.hint).toBe(0);
    expect(index.endLineOf(0)).toBeNull();
  });

  // A reload keeps the nodes of unchanged blocks and moves their lines; the
  // index reads those again from the nodes it knew, and must come out as a
  // fresh index of the same page would.
  it("after reloads that keep, move and replace blocks, matches an index built afresh", () => {
    const body = document.createElement("div");
    const render = (content: string) =>
      BodyRenderer.of(body).render({
        filePath: "/w/a.md",
        content,
        roots: ["/w"],
        reuseKey: "same",
        copyText: () => Promise.resolve(),
        onNotice: () => undefined,
      });
    const tail = "- one\n- two\n\n> quoted\n\n```js\nlet a;\n```\n\n| a |\n|---|\n| 1 |\n";
    const index = new BlockIndex();
    const fresh = () => {
      const other = new BlockIndex();
      other.rebuild(body);
      return Array.from({ length: other.count }, (_, i) => [other.element(i), other.lineOf(i)]);
    };
    const versions = [
      `# Title\n\nIntro.\n\n${tail}`,
      `# Title\n\nIntro\nover two lines.\n\nAdded.\n\n${tail}`,
      `Intro.\n\n${tail}`,
      `Intro.\n\n<div data-source-line="1">raw</div>\n\n${tail}`,
    ];
    for (const text of versions) {
      render(text);
      index.rebuild(body);
      expect(Array.from({ length: index.count }, (_, i) => [index.element(i), index.lineOf(i)])).toEqual(
        fresh(),
      );
    }
    // A pass puts a new element in place of one inside a kept block.
    const item = body.querySelector("li");
    const replaced = document.createElement("li");
    replaced.setAttribute("data-source-line", item?.getAttribute("data-source-line") ?? "");
    item?.replaceWith(replaced);
    index.rebuild(body);
    expect(index.sourceLines).toEqual(fresh().map(([, line]) => line));
    expect(Array.from({ length: index.count }, (_, i) => index.element(i))).toContain(replaced);
  });
});
