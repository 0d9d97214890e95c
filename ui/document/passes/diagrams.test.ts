import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { scheduleDiagramPass } from "./diagramPass";
import { addZoomButtons, MAX_DIAGRAMS, preparePrintDiagrams, renderDiagrams } from "./diagrams";
import type { MermaidConfig, MermaidLibrary } from "./mermaidLoader";
import { claim } from "./ownMarkup";
import { renderMarkdownFragment } from "../markdown/pipeline";

// The library is played by a double that draws a tiny SVG naming its source,
// and fails for sources starting with "bad" the way Mermaid does: with a
// multi-line message and its scratch drawing left in the page.
function fakeMermaid() {
  const configs: MermaidConfig[] = [];
  const ids: string[] = [];
  let onRender: () => void = () => undefined;
  const library: MermaidLibrary = {
    initialize: (config) => void configs.push(config),
    render: async (id, source) => {
      ids.push(id);
      onRender();
      await Promise.resolve();
      if (source.startsWith("bad")) {
        document.body.insertAdjacentHTML("beforeend", `<div id="d${id}"><svg id="${id}"></svg></div>`);
        throw new Error(`Parse error on line 1:\n${source}\n^`);
      }
      return { svg: `<svg id="${id}" viewBox="0 0 40 20"><text>${source.trim()}</text></svg>` };
    },
  };
  return {
    configs,
    ids,
    load: () => Promise.resolve(library),
    /** Runs before each drawing: a test can cancel or edit the body mid-pass. */
    beforeEachRender: (hook: () => void) => (onRender = hook),
  };
}

const fence = (source: string, lang = "mermaid") => "```" + lang + "\n" + source + "\n```\n";

function bodyOf(markdown: string): HTMLElement {
  const body = document.createElement("div");
  body.append(renderMarkdownFragment(markdown));
  document.body.replaceChildren(body);
  return body;
}

/** What the body shows, block by block, in a compact form. */
function blocks(body: HTMLElement): string[] {
  return Array.from(body.children, (element) => {
    if (element.classList.contains("lumvar-mermaid"))
      return `diagram ${element.querySelector("text")?.textContent}`;
    if (element.classList.contains("lumvar-mermaid-error")) return `error ${element.textContent}`;
    if (element.localName === "pre") return `code ${element.textContent?.trim()}`;
    return `${element.localName} ${element.textContent?.trim()}`;
  });
}

function darkScheme(dark: boolean): void {
  vi.stubGlobal("matchMedia", (query: string) => ({
    matches: dark && query === "(prefers-color-scheme: dark)",
  }));
}

beforeEach(() => darkScheme(false));
afterEach(() => vi.unstubAllGlobals());

describe("renderDiagrams", () => {
  it("draws each mermaid fence in place, keeping its source and lines; other fences stay code", async () => {
    const lib = fakeMermaid();
    const body = bodyOf(
      "# T\n\n" + fence("graph TD; A-->B") + fence("graph LR; C", "Mermaid") + fence("pie"),
    );
    expect(await renderDiagrams(body, () => false, { load: lib.load })).toBe(true);
    expect(blocks(body)).toEqual(["h1 T", "diagram graph TD; A-->B", "code graph LR; C", "diagram pie"]);
    const first = body.querySelector(".lumvar-mermaid") as HTMLElement;
    expect([first.dataset.src, first.dataset.sourceLine, first.dataset.sourceLineEnd]).toEqual([
      "graph TD; A-->B\n",
      "2",
      "5",
    ]);
    expect(first.firstElementChild?.localName).toBe("svg");
    expect(lib.configs).toEqual([{ startOnLoad: false, securityLevel: "strict", theme: "default" }]);
    // One page-wide counter: each attempt a fresh id.
    const numbers = lib.ids.map((id) => Number(/^lumvar-mermaid-(\d+)$/.exec(id)?.[1]));
    expect(numbers[1]).toBe((numbers[0] ?? NaN) + 1);
  });

  it("draws in the dark theme when the page is dark", async () => {
    darkScheme(true);
    const lib = fakeMermaid();
    await renderDiagrams(bodyOf(fence("pie")), () => false, { load: lib.load });
    expect(lib.configs[0]?.theme).toBe("dark");
  });

  it("gives a document without diagrams false, without loading the library", async () => {
    const load = vi.fn();
    expect(await renderDiagrams(bodyOf("text\n\n" + fence("x", "js")), () => false, { load })).toBe(false);
    expect(load).not.toHaveBeenCalled();
  });

  it("puts one error line above a failed fence, clears the library's leftovers, and draws the rest", async () => {
    const lib = fakeMermaid();
    // The document's own lookalike of an error line must not stand in for the real one.
    const body = bodyOf(
      fence("graph A") +
        '<div class="lumvar-mermaid-error">forged</div>\n\n' +
        fence("bad input") +
        fence("graph C"),
    );
    expect(await renderDiagrams(body, () => false, { load: lib.load })).toBe(true);
    expect(blocks(body)).toEqual([
      "diagram graph A",
      "error forged",
      "error Mermaid render error: Parse error on line 1:",
      "code bad input",
      "diagram graph C",
    ]);
    const failed = lib.ids[1] ?? "";
    expect([document.getElementById(failed), document.getElementById(`d${failed}`)]).toEqual([null, null]);
    // A second pass over the same body adds no second line.
    await renderDiagrams(body, () => false, { load: lib.load });
    expect(body.querySelectorAll(".lumvar-mermaid-error")).toHaveLength(2);
  });

  it(`draws the first ${MAX_DIAGRAMS} and says so at the end of the document`, async () => {
    const lib = fakeMermaid();
    const sources = Array.from({ length: MAX_DIAGRAMS + 1 }, (_, i) => `graph n${i}`);
    const body = bodyOf(sources.map((s) => fence(s)).join(""));
    await renderDiagrams(body, () => false, { load: lib.load });
    expect(lib.ids).toHaveLength(MAX_DIAGRAMS);
    expect(blocks(body).slice(-3)).toEqual([
      `diagram graph n${MAX_DIAGRAMS - 1}`,
      `code graph n${MAX_DIAGRAMS}`,
      "error Too many diagrams — rendered the first 50 only",
    ]);
  });

  it("stops when cancelled, even with a drawing in flight, and adds nothing after", async () => {
    const lib = fakeMermaid();
    const sources = Array.from({ length: MAX_DIAGRAMS + 3 }, (_, i) => `graph n${i}`);
    const body = bodyOf(sources.map((s) => fence(s)).join(""));
    let cancelled = false;
    lib.beforeEachRender(() => (cancelled = lib.ids.length === 2));
    expect(await renderDiagrams(body, () => cancelled, { load: lib.load })).toBe(true);
    expect(lib.ids).toHaveLength(2);
    expect(body.querySelectorAll(".lumvar-mermaid")).toHaveLength(1);
    expect(body.querySelector(".lumvar-mermaid-error")).toBeNull();
  });

  it("skips a fence that left the document and stops when one leaves while drawn", async () => {
    const lib = fakeMermaid();
    const body = bodyOf(fence("graph A") + fence("graph B") + fence("graph C"));
    const pres = Array.from(body.querySelectorAll("pre"));
    lib.beforeEachRender(() => {
      if (lib.ids.length === 1) pres[1]?.remove();
      if (lib.ids.length === 2) pres[2]?.remove();
    });
    await renderDiagrams(body, () => false, { load: lib.load });
    expect(lib.ids).toHaveLength(2);
    expect(blocks(body)).toEqual(["diagram graph A"]);
  });

  it("rejects when the library cannot be loaded", async () => {
    const load = () => Promise.reject(new Error("Importing a module script failed."));
    await expect(renderDiagrams(bodyOf(fence("pie")), () => false, { load })).rejects.toThrow("Importing");
  });
});

describe("the pass in the view", () => {
  const hooks = () => ({
    copyText: vi.fn(() => Promise.resolve()),
    onNotice: vi.fn(),
    onZoomFigure: vi.fn(),
    afterDrawn: vi.fn(),
  });

  it("after drawing, gives diagrams copy and zoom buttons and tells the view once", async () => {
    const lib = fakeMermaid();
    const body = bodyOf(fence("graph A") + fence("bad one"));
    const h = { ...hooks(), load: lib.load };
    scheduleDiagramPass(body, h);
    await vi.waitFor(() => expect(h.afterDrawn).toHaveBeenCalledTimes(1));
    const diagram = body.querySelector(".lumvar-mermaid") as HTMLElement;
    expect(Array.from(diagram.children, (c) => c.getAttribute("class") ?? c.localName)).toEqual([
      "svg",
      "lumvar-copy-btn",
      "lumvar-copy-btn lumvar-zoom-btn",
    ]);
    (diagram.querySelector(".lumvar-copy-btn") as HTMLElement).click();
    expect(h.copyText).toHaveBeenCalledWith("graph A\n");
    expect(h.onZoomFigure).not.toHaveBeenCalled();
    expect(h.onNotice).not.toHaveBeenCalled();
  });

  it("reports a library that fails to load with its full message", async () => {
    const h = { ...hooks(), load: () => Promise.reject(new Error("first line\nsecond line")) };
    scheduleDiagramPass(bodyOf(fence("pie")), h);
    await vi.waitFor(() => expect(h.onNotice).toHaveBeenCalled());
    expect(h.onNotice).toHaveBeenCalledWith("Mermaid render error: first line\nsecond line");
    expect(h.afterDrawn).not.toHaveBeenCalled();
  });

  it("does nothing once cancelled before its frame", async () => {
    const load = vi.fn();
    const cancel = scheduleDiagramPass(bodyOf(fence("pie")), { ...hooks(), load });
    cancel();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(load).not.toHaveBeenCalled();
  });
});

describe("addZoomButtons", () => {
  it("gives only the diagrams the pass drew one button, which hands over the SVG and nothing more", () => {
    const body = document.createElement("div");
    body.innerHTML =
      '<div class="lumvar-mermaid" id="drawn" data-src="a"><svg id="s"></svg></div>' +
      '<div class="lumvar-mermaid lumvar-mermaid-print" id="copy"><svg></svg></div>' +
      '<div class="lumvar-mermaid" id="forged" data-src="b"><svg></svg></div>';
    document.body.replaceChildren(body);
    claim(body.querySelector("#drawn") as Element, "diagram");
    claim(body.querySelector("#copy") as Element, "diagram-print");
    const zoom = vi.fn();
    const outer = vi.fn();
    body.addEventListener("click", outer);
    addZoomButtons(body, "Zoom diagram", zoom);
    addZoomButtons(body, "Zoom diagram", zoom);
    expect(
      ["drawn", "copy", "forged"].map((id) => body.querySelectorAll(`#${id} .lumvar-zoom-btn`).length),
    ).toEqual([1, 0, 0]);
    const button = body.querySelector<HTMLButtonElement>(".lumvar-zoom-btn") as HTMLButtonElement;
    expect([button.type, button.title, button.getAttribute("aria-label")]).toEqual([
      "button",
      "Zoom diagram",
      "Zoom diagram",
    ]);
    expect(body.querySelector<HTMLElement>("#drawn")?.style.position).toBe("relative");
    button.click();
    expect(zoom).toHaveBeenCalledWith('<svg id="s"></svg>');
    expect(outer).not.toHaveBeenCalled();
  });
});

describe("preparePrintDiagrams", () => {
  async function drawn(markdown: string) {
    const lib = fakeMermaid();
    const body = bodyOf(markdown);
    // Each drawing is readied before it enters the page; its print copy the same way.
    const prepareFigure = (figure: DocumentFragment) =>
      figure.querySelector("svg")?.setAttribute("data-readied", "yes");
    await renderDiagrams(body, () => false, { load: lib.load, prepareFigure });
    return { lib, body };
  }

  it("makes no copies when the page is light", async () => {
    const { body } = await drawn(fence("graph A"));
    const load = vi.fn();
    await preparePrintDiagrams(body, load);
    expect(load).not.toHaveBeenCalled();
    expect(body.querySelector(".lumvar-mermaid-print")).toBeNull();
  });

  it("in the dark, puts a light copy after each drawn diagram, once; failures and forgeries get none", async () => {
    const { lib, body } = await drawn(
      fence("graph A") +
        '<div class="lumvar-mermaid" data-src="graph F"><svg></svg></div>\n\n' +
        fence("graph B"),
    );
    darkScheme(true);
    // B's source turns bad after drawing, so its light copy fails.
    const b = body.querySelectorAll<HTMLElement>(".lumvar-mermaid")[2] as HTMLElement;
    b.dataset.src = "bad now";
    await preparePrintDiagrams(body, lib.load);
    await preparePrintDiagrams(body, lib.load);
    expect(lib.configs.at(-1)?.theme).toBe("default");
    expect(Array.from(body.children, (c) => c.className)).toEqual([
      "lumvar-mermaid lumvar-mermaid-screen",
      "lumvar-mermaid lumvar-mermaid-print",
      "lumvar-mermaid",
      "lumvar-mermaid",
    ]);
    const copy = body.children[1] as HTMLElement;
    expect([copy.hasAttribute("data-src"), copy.querySelector("svg")?.id]).toEqual([
      false,
      expect.stringMatching(/^lumvar-mermaid-print-\d+$/),
    ]);
    expect(Array.from(body.querySelectorAll("svg"), (svg) => svg.getAttribute("data-readied"))).toEqual([
      "yes",
      "yes",
      null,
      "yes",
    ]);
    const printIds = lib.ids.filter((id) => id.includes("print"));
    expect(printIds).toHaveLength(3);
    expect(document.getElementById(`d${printIds[1]}`)).toBeNull();
  });
});
