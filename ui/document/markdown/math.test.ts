import katex from "katex";
import { describe, expect, it } from "vitest";
import type { KatexLibrary } from "../passes/katexLoader";
import { MATH_STATE, scheduleMathPass, typesetMath } from "../passes/mathPass";
import { renderMarkdown, renderMarkdownFragment } from "./pipeline";

function render(text: string): HTMLDivElement {
  const host = document.createElement("div");
  host.innerHTML = renderMarkdown(text);
  return host;
}

/** "style:source" for every formula the pipeline found, in document order. */
function formulas(text: string): string[] {
  return Array.from(
    render(text).querySelectorAll(".lumvar-math"),
    (element) => `${element.getAttribute("data-math-style")}:${element.textContent}`,
  );
}

describe("what counts as math", () => {
  it.each([
    ["inline", "Euler: $e^{i\\pi}+1=0$.", ["inline:e^{i\\pi}+1=0"]],
    ["two in a line", "$a$ and $b$", ["inline:a", "inline:b"]],
    ["backtick form, holding a dollar", "See $`a $ b`$ here", ["inline:a $ b"]],
    ["double dollars in a paragraph", "So $$x^2$$ shows", ["display:x^2"]],
    ["an escaped dollar inside", "$\\$5 + x$", ["inline:\\$5 + x"]],
    ["underscores and stars are the formula's", "$a_1 * b_2 * c_3$", ["inline:a_1 * b_2 * c_3"]],
    ["a block on one line", "$$ \\sum_i x_i $$", ["display:\\sum_i x_i"]],
    [
      "a block over lines",
      "Text\n$$\n\\begin{aligned}\na &= b \\\\\nc &= d\n\\end{aligned}\n$$\nMore",
      ["display:\\begin{aligned}\na &= b \\\\\nc &= d\n\\end{aligned}"],
    ],
    ["a math fence", "```math\n\\sqrt{2}\n```", ["display:\\sqrt{2}\n"]],
    ["a price beside a formula", "It costs $5, so $x$ is cheap", ["inline:x"]],
  ])("%s", (_name, text, expected) => {
    expect(formulas(text)).toEqual(expected);
  });

  it.each([
    ["prices", "It costs $5 and $10."],
    ["a price range", "Between $20,000 and $30,000 a year"],
    ["space after the opening dollar", "Neither $ x$ nor this"],
    ["space before the closing dollar", "Nor $x $ this"],
    ["a digit after the closing dollar", "Paid $x$5 today"],
    ["escaped dollars", "\\$x\\$ stays"],
    ["a lone dollar", "Just $ one"],
    ["a code span", "`$x$` and `$$y$$`"],
    ["a fenced block", "```\n$x$\n$$\ny\n$$\n```"],
    ["an unclosed block", "$$\nx\n\nmore"],
    ["an empty formula", "$$$$ and $``$"],
  ])("stays text: %s", (_name, text) => {
    expect(formulas(text)).toEqual([]);
  });

  it("stamps display blocks with their lines", () => {
    const host = render("Intro\n\n$$\nx\n$$\n\n```math\ny\n```\n");
    const lines = Array.from(host.querySelectorAll("div.lumvar-math"), (div) => [
      div.getAttribute("data-source-line"),
      div.getAttribute("data-source-line-end"),
    ]);
    expect(lines).toEqual([
      ["2", "5"],
      ["6", "9"],
    ]);
  });
});

describe("typesetting", () => {
  it("draws formulas with KaTeX's markup, MathML included, and shows a failure's source with its error", () => {
    const fragment = renderMarkdownFragment(
      "Inline $x^2$ and $\\frac{1}{0$.\n\n$$\n\\int_0^1 f\n$$\n\n$$\n\\nope\n$$\n",
    );
    expect(typesetMath(fragment, katex)).toBe(4);
    const [inline, broken, display, failed] = Array.from(
      fragment.querySelectorAll<HTMLElement>(".lumvar-math"),
    );
    expect(inline?.getAttribute(MATH_STATE)).toBe("drawn");
    expect(inline?.querySelector(":scope > .katex > .katex-mathml > math annotation")?.textContent).toBe(
      "x^2",
    );
    expect(inline?.querySelector(".katex-html")).not.toBeNull();
    expect(display?.querySelector(":scope > .katex-display > .katex")).not.toBeNull();
    expect(display?.getAttribute("data-source-line")).toBe("2");
    for (const [element, tag, source] of [
      [broken, "code", "\\frac{1}{0"],
      [failed, "pre", "\\nope"],
    ] as const) {
      expect(element?.getAttribute(MATH_STATE)).toBe("error");
      expect(element?.querySelector(`${tag}.lumvar-math-source`)?.textContent).toBe(source);
      expect(element?.querySelector(".lumvar-math-error")?.textContent).toMatch(/KaTeX parse error/);
    }
    // A second pass finds nothing left to do.
    expect(typesetMath(fragment, katex)).toBe(0);
  });

  it("draws a formula it has drawn before as a fresh copy, untouched by what happened to the last one", () => {
    const first = renderMarkdownFragment("$y = mx + c$ and $y = mx + c$");
    typesetMath(first, katex);
    const [one, two] = Array.from(first.querySelectorAll(".lumvar-math"));
    expect(one?.innerHTML).toBe(two?.innerHTML);
    const markup = one?.innerHTML;
    // Find marks a hit inside the first render's formula.
    one?.querySelector(".katex-html .mord")?.append(document.createElement("mark"));

    const again = renderMarkdownFragment("Reloaded: $y = mx + c$");
    typesetMath(again, katex);
    expect(again.querySelector(".lumvar-math")?.innerHTML).toBe(markup);
    expect(again.querySelector(".lumvar-math")?.getAttribute(MATH_STATE)).toBe("drawn");
  });

  it("lets no formula link, load or style outside itself", () => {
    const fragment = renderMarkdownFragment(
      "$\\href{https://example.com}{a}$ $\\url{https://example.com}$ $\\includegraphics{x.png}$ $\\htmlId{top}{b}$",
    );
    typesetMath(fragment, katex);
    expect(fragment.querySelector("a, img, [id]")).toBeNull();
  });

  it("loads the library only for a body with pending formulas, and reports when it has drawn", async () => {
    const loads: string[] = [];
    const load = (): Promise<KatexLibrary> => {
      loads.push("load");
      return Promise.resolve(katex);
    };
    const drawn: string[] = [];
    const hooks = {
      onNotice: (text: string) => drawn.push(text),
      afterDrawn: () => drawn.push("drawn"),
      load,
    };

    const plain = document.createElement("div");
    plain.append(renderMarkdownFragment("No math here, only $5."));
    scheduleMathPass(plain, hooks);

    const cancelledBody = document.createElement("div");
    cancelledBody.append(renderMarkdownFragment("$a$"));
    scheduleMathPass(cancelledBody, hooks)();

    const body = document.createElement("div");
    body.append(renderMarkdownFragment("$a$"));
    scheduleMathPass(body, hooks);
    await new Promise((resolve) => setTimeout(resolve));
    expect(loads).toEqual(["load", "load"]);
    expect(drawn).toEqual(["drawn"]);
    expect(body.querySelector(".katex")).not.toBeNull();
    expect(cancelledBody.querySelector(".katex")).toBeNull();
  });

  it("tells the reader when the library cannot load, and leaves the source in place", async () => {
    const notices: string[] = [];
    const body = document.createElement("div");
    body.append(renderMarkdownFragment("$a$"));
    scheduleMathPass(body, {
      onNotice: (text) => notices.push(text),
      afterDrawn: () => notices.push("drawn"),
      load: () => Promise.reject(new Error("chunk missing")),
    });
    await new Promise((resolve) => setTimeout(resolve));
    expect(notices).toEqual(["Could not load the math renderer: chunk missing"]);
    expect(body.querySelector(".lumvar-math")?.textContent).toBe("a");
  });
});
