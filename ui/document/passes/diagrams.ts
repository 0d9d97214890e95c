import { translate } from "../../i18n/i18n";
import { anchorCorners, strokeIcon, type IconShape } from "./copyButtons";
import { loadMermaid, pageIsDark, type MermaidLibrary, type MermaidLoad } from "./mermaidLoader";
import { claim, isOwn, ownElements } from "./ownMarkup";

/** Readies a drawing before it enters the page (the document's image policy, say). */
export type PrepareFigure = (figure: DocumentFragment) => void;

export interface DiagramOptions {
  /** The library; the shared lazy load unless a test hands in its own. */
  readonly load?: MermaidLoad;
  readonly prepareFigure?: PrepareFigure;
  /** Passes a mark the view put on a code block on to the diagram drawn in its place. */
  readonly carryMark?: (from: Element, to: Element) => void;
}

// How each drawn diagram's figures are readied, so its print copy gets the same.
const preparers = new WeakMap<Element, PrepareFigure>();

/** At most this many diagrams are drawn per document; later fences stay code. */
export const MAX_DIAGRAMS = 50;

const DIAGRAM_CLASS = "lumvar-mermaid";
const PRINT_CLASS = "lumvar-mermaid-print";
const SCREEN_CLASS = "lumvar-mermaid-screen";
const ERROR_CLASS = "lumvar-mermaid-error";
const ZOOM_BUTTON_CLASS = "lumvar-zoom-btn";

// A magnifying glass with a plus.
const ZOOM_ICON: readonly IconShape[] = [
  ["circle", { cx: "6", cy: "6", r: "4.25" }],
  ["path", { d: "M9.2 9.2l3.3 3.3M6 4v4M4 6h4" }],
];

// One counter for every pane and pass: the library looks its drawing up by
// id in the page, so no two attempts may share one.
let attempts = 0;
function nextId(prefix: string): string {
  return `${prefix}${attempts++}`;
}

function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** Fences the pipeline left as code for this module to draw, in document order. */
export function mermaidFences(body: ParentNode): Element[] {
  // Class names match exactly: a fence written as "Mermaid" stays code.
  return Array.from(body.querySelectorAll("pre > code.language-mermaid"));
}

/**
 * Replaces the body's Mermaid fences, one by one, with drawn diagrams. The
 * cancellation test is asked before each diagram and after each drawing, so a
 * body re-rendered meanwhile never receives a diagram of its old content.
 * Gives whether at least one diagram was drawn; rejects only when the library
 * cannot be had.
 */
export async function renderDiagrams(
  body: HTMLElement,
  cancelled: () => boolean,
  options: DiagramOptions = {},
): Promise<boolean> {
  const { load = loadMermaid, prepareFigure = () => undefined, carryMark } = options;
  const fences = mermaidFences(body);
  if (fences.length === 0) return false;
  const mermaid = await load();
  mermaid.initialize({
    startOnLoad: false,
    securityLevel: "strict",
    theme: pageIsDark() ? "dark" : "default",
  });
  let drew = false;
  for (const [index, code] of fences.slice(0, MAX_DIAGRAMS).entries()) {
    // The library draws in one unbroken run of promise callbacks; between
    // diagrams the page paints what is in and answers the reader.
    if (index > 0) await nextTask();
    if (cancelled()) return drew;
    const pre = code.parentElement;
    if (!pre?.isConnected) continue;
    const source = code.textContent ?? "";
    const id = nextId("lumvar-mermaid-");
    let svg: string;
    try {
      svg = (await mermaid.render(id, source)).svg;
    } catch (error) {
      removeLeftovers(body.ownerDocument, id);
      if (!pre.isConnected) return drew;
      showError(pre, errorText(error));
      continue;
    }
    if (cancelled() || !pre.isConnected) return drew;
    const container = diagramContainer(code, source, svg, prepareFigure);
    carryMark?.(pre, container);
    pre.replaceWith(container);
    drew = true;
  }
  if (fences.length > MAX_DIAGRAMS && !cancelled()) {
    body.append(errorLine(body.ownerDocument, translate("mermaidTruncated", { count: MAX_DIAGRAMS })));
  }
  return drew;
}

function diagramContainer(
  code: Element,
  source: string,
  svg: string,
  prepare: PrepareFigure,
): HTMLDivElement {
  const container = claim(code.ownerDocument.createElement("div"), "diagram");
  preparers.set(container, prepare);
  container.className = DIAGRAM_CLASS;
  container.dataset.src = source;
  for (const name of ["data-source-line", "data-source-line-end"]) {
    const value = code.getAttribute(name);
    if (value !== null) container.setAttribute(name, value);
  }
  container.append(parseSvg(code.ownerDocument, svg, prepare));
  return container;
}

// The library's markup, parsed inert: a template loads and runs nothing
// until its content is placed in the page, so images in labels meet the
// document's image policy before they could be fetched.
function parseSvg(doc: Document, svg: string, prepare: PrepareFigure): DocumentFragment {
  const template = doc.createElement("template");
  template.innerHTML = svg;
  prepare(template.content);
  return template.content;
}

// The library may leave its scratch drawing behind when a source fails.
function removeLeftovers(doc: Document, id: string): void {
  doc.getElementById(id)?.remove();
  doc.getElementById(`d${id}`)?.remove();
}

function errorText(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error);
  return text.split("\n", 1)[0] ?? "";
}

function showError(pre: Element, detail: string): void {
  if (isOwn(pre.previousElementSibling, "diagram-error")) return;
  pre.before(errorLine(pre.ownerDocument, translate("mermaidError", { error: detail })));
}

function errorLine(doc: Document, text: string): HTMLDivElement {
  const line = claim(doc.createElement("div"), "diagram-error");
  line.className = ERROR_CLASS;
  line.textContent = text;
  return line;
}

/** The diagrams this body's passes drew, print copies left out. */
export function drawnDiagrams(body: ParentNode): Element[] {
  return ownElements(body, `.${DIAGRAM_CLASS}`, "diagram");
}

/**
 * Gives every drawn diagram a button beside its copy button that shows it
 * enlarged. Diagrams that already have one are skipped, so the pass can run
 * after every drawing.
 */
export function addZoomButtons(body: ParentNode, label: string, zoom: (svg: string) => void): void {
  const fresh = drawnDiagrams(body).filter(
    (diagram) => !diagram.querySelector(`:scope > .${ZOOM_BUTTON_CLASS}`),
  );
  anchorCorners(fresh);
  for (const diagram of fresh) {
    const doc = diagram.ownerDocument;
    const button = doc.createElement("button");
    button.type = "button";
    button.className = `lumvar-copy-btn ${ZOOM_BUTTON_CLASS}`;
    button.setAttribute("aria-label", label);
    button.title = label;
    button.append(strokeIcon(doc, ZOOM_ICON));
    button.addEventListener("click", (event) => {
      event.preventDefault();
      event.stopPropagation();
      const svg = diagram.querySelector(":scope > svg");
      if (svg) zoom(svg.outerHTML);
    });
    diagram.append(button);
  }
}

/**
 * Before printing in a dark colour scheme, puts a light copy of each drawn
 * diagram right after it; the print style sheet shows the copies instead of
 * the dark originals. A copy that fails to draw is left out silently: that
 * diagram then prints as it is on screen.
 */
export async function preparePrintDiagrams(
  body: HTMLElement,
  load: MermaidLoad = loadMermaid,
): Promise<void> {
  if (!pageIsDark()) return;
  const pending = drawnDiagrams(body).filter(
    (diagram) => !diagram.classList.contains(SCREEN_CLASS) && (diagram.getAttribute("data-src") ?? "") !== "",
  );
  if (pending.length === 0) return;
  const mermaid: MermaidLibrary = await load();
  mermaid.initialize({ startOnLoad: false, securityLevel: "strict", theme: "default" });
  for (const diagram of pending) {
    if (!diagram.isConnected) continue;
    const id = nextId("lumvar-mermaid-print-");
    let svg: string;
    try {
      svg = (await mermaid.render(id, diagram.getAttribute("data-src") ?? "")).svg;
    } catch {
      removeLeftovers(body.ownerDocument, id);
      continue;
    }
    if (!diagram.isConnected) return;
    const copy = claim(diagram.ownerDocument.createElement("div"), "diagram-print");
    copy.className = `${DIAGRAM_CLASS} ${PRINT_CLASS}`;
    copy.append(parseSvg(diagram.ownerDocument, svg, preparers.get(diagram) ?? (() => undefined)));
    diagram.classList.add(SCREEN_CLASS);
    diagram.after(copy);
  }
}
