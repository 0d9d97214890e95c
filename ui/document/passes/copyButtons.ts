import { ownElements } from "./ownMarkup";

/** How long a copy button shows its check mark after a successful copy. */
export const COPIED_MS = 1200;

/** One element of an icon: its SVG tag and attributes. */
export type IconShape = readonly [tag: string, attributes: Readonly<Record<string, string>>];

const SVG_NS = "http://www.w3.org/2000/svg";
// Two overlapping rounded squares, and a check mark once copied.
const COPY_ICON: readonly IconShape[] = [
  ["rect", { x: "4.5", y: "4.5", width: "8", height: "8", rx: "1.5" }],
  ["path", { d: "M9.5 4.5V3a1.5 1.5 0 0 0-1.5-1.5H3A1.5 1.5 0 0 0 1.5 3v5A1.5 1.5 0 0 0 3 9.5h1.5" }],
];
const CHECK_ICON: readonly IconShape[] = [["path", { d: "M2.5 7.5l3 3 6-7" }]];

const resetTimers = new WeakMap<HTMLButtonElement, ReturnType<typeof setTimeout>>();

/** Builds a 14 × 14 stroked icon; exported for the diagram zoom button, which shares the look. */
export function strokeIcon(doc: Document, shapes: readonly IconShape[]): SVGSVGElement {
  const svg = doc.createElementNS(SVG_NS, "svg");
  for (const [name, value] of Object.entries({
    width: "14",
    height: "14",
    viewBox: "0 0 14 14",
    fill: "none",
    stroke: "currentColor",
    "stroke-width": "1.3",
    "stroke-linecap": "round",
    "stroke-linejoin": "round",
    "aria-hidden": "true",
  })) {
    svg.setAttribute(name, value);
  }
  for (const [tag, attributes] of shapes) {
    const shape = doc.createElementNS(SVG_NS, tag);
    for (const [name, value] of Object.entries(attributes)) shape.setAttribute(name, value);
    svg.append(shape);
  }
  return svg;
}

const CODE_BLOCK = "pre:not(.lumvar-plain)";

/**
 * Gives every code block, and every drawn diagram, a button in its corner
 * that copies its source. Blocks that already have one are skipped, so the
 * pass can run again after diagrams arrive. Given the top-level nodes of a
 * part of the body just put in (and on the page), only their code blocks are
 * looked at.
 */
export function addCopyButtons(
  body: Element | readonly Node[],
  label: string,
  copy: (text: string) => Promise<unknown>,
  onFailure: () => void,
): void {
  const blocks: Array<[Element, () => string]> = [];
  const pres: Element[] = [];
  if (body instanceof Element) pres.push(...body.querySelectorAll(CODE_BLOCK));
  else
    for (const node of body) {
      if (!(node instanceof Element)) continue;
      if (node.matches(CODE_BLOCK)) pres.push(node);
      pres.push(...node.querySelectorAll(CODE_BLOCK));
    }
  for (const pre of pres) {
    const code = pre.querySelector(":scope > code");
    if (code) blocks.push([pre, () => code.textContent ?? ""]);
  }
  // Only diagrams the view drew: the same markup written by the document is ordinary content.
  if (body instanceof Element)
    for (const diagram of ownElements(body, ".lumvar-mermaid[data-src]", "diagram")) {
      blocks.push([diagram, () => diagram.getAttribute("data-src") ?? ""]);
    }
  const fresh = blocks.filter(([block]) => !block.querySelector(":scope > .lumvar-copy-btn"));
  anchorCorners(fresh.map(([block]) => block));
  for (const [block, text] of fresh) {
    block.append(copyButton(block.ownerDocument, label, () => copy(text()), onFailure));
  }
}

/**
 * Makes statically positioned blocks relative so a button can sit in their
 * corner. All styles are read before any is written: interleaving would force
 * a style recalculation per block on a long document.
 */
export function anchorCorners(blocks: readonly Element[]): void {
  const statics = blocks.filter((block) => {
    const position = block.ownerDocument.defaultView?.getComputedStyle(block).position ?? "";
    return position === "static" || position === "";
  });
  for (const block of statics) if (block instanceof HTMLElement) block.style.position = "relative";
}

function copyButton(
  doc: Document,
  label: string,
  copy: () => Promise<unknown>,
  onFailure: () => void,
): HTMLButtonElement {
  const button = doc.createElement("button");
  button.type = "button";
  button.className = "lumvar-copy-btn";
  button.setAttribute("aria-label", label);
  button.title = label;
  button.append(strokeIcon(doc, COPY_ICON));
  button.addEventListener("click", (event) => {
    // Neither the diagram lightbox nor the outline should react to this click.
    event.preventDefault();
    event.stopPropagation();
    copy().then(() => showCopied(button), onFailure);
  });
  return button;
}

function showCopied(button: HTMLButtonElement): void {
  clearTimeout(resetTimers.get(button));
  button.replaceChildren(strokeIcon(button.ownerDocument, CHECK_ICON));
  button.classList.add("copied");
  const timer = setTimeout(() => {
    resetTimers.delete(button);
    button.replaceChildren(strokeIcon(button.ownerDocument, COPY_ICON));
    button.classList.remove("copied");
  }, COPIED_MS);
  resetTimers.set(button, timer);
}
