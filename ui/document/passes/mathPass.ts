import DOMPurify from "dompurify";
import { translate } from "../../i18n/i18n";
import { loadKatex, type KatexLibrary, type KatexLoad } from "./katexLoader";
import { MATH_CLASS, MATH_STYLE } from "../markdown/math";
import { DOCUMENT_SANITISE } from "../markdown/sanitise";

/** Set on a formula's element once the pass has dealt with it: "drawn" or "error". */
export const MATH_STATE = "data-math-state";

const PENDING = `.${MATH_CLASS}[${MATH_STYLE}]:not([${MATH_STATE}])`;
const SLOT = "data-lumvar-slot";

// KaTeX's MathML keeps the formula readable by screen readers and holds its
// TeX source in an annotation; the document sanitiser drops both elements, so
// formulas alone are sanitised with them allowed. Everything else is as strict
// as for the document.
const FORMULA_SANITISE = {
  ...DOCUMENT_SANITISE,
  ADD_TAGS: ["semantics", "annotation"],
};

const OPTIONS = {
  throwOnError: true,
  output: "htmlAndMathml",
  // No \href, \url, \includegraphics or \html… commands: a document's formula cannot link or load.
  trust: false,
  strict: "ignore",
  // Bounds on \rule sizes and macro expansion, so a hostile formula cannot stall the page.
  maxSize: 100,
  maxExpand: 1000,
} as const;

// Documents are re-rendered whenever their file changes, and most formulas
// are the same as last time: their sanitised markup is kept and copied, so a
// reload neither typesets nor sanitises them again.
const CACHE_LIMIT = 1000;
const cache = new Map<string, DocumentFragment>();

/** Drops the remembered markup, so the next render typesets every formula afresh (for the benchmark). */
export function forgetMath(): void {
  cache.clear();
}

/** The formulas in `root` still showing their source. */
export function pendingMath(root: ParentNode): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(PENDING));
}

/**
 * Typesets every pending formula in `root` (a fragment before it enters the
 * page, or the live body) and gives how many it touched. A formula KaTeX
 * refuses keeps its source, beside a red line that says why.
 */
export function typesetMath(root: ParentNode, katex: KatexLibrary): number {
  const elements = pendingMath(root);
  if (elements.length === 0) return 0;
  const fresh: Fresh[] = [];
  for (const element of elements) {
    const tex = element.textContent ?? "";
    const displayMode = element.getAttribute(MATH_STYLE) === "display";
    const key = (displayMode ? "D" : "I") + tex;
    const known = cache.get(key);
    if (known) {
      element.replaceChildren(known.cloneNode(true));
      element.setAttribute(MATH_STATE, "drawn");
      continue;
    }
    try {
      fresh.push({ element, key, html: katex.renderToString(tex, { ...OPTIONS, displayMode }) });
    } catch (error) {
      showFailure(element, tex, displayMode, error instanceof Error ? error.message : String(error));
    }
  }
  if (fresh.length > 0) insertFresh(fresh);
  return elements.length;
}

interface Fresh {
  readonly element: HTMLElement;
  readonly key: string;
  readonly html: string;
}

// One sanitiser run for all new formulas of a render: per formula, its
// set-up would cost more than the formulas themselves.
function insertFresh(fresh: readonly Fresh[]): void {
  const joined = fresh.map(({ html }, index) => `<span ${SLOT}="${index}">${html}</span>`).join("");
  const clean = DOMPurify.sanitize(joined, { ...FORMULA_SANITISE, RETURN_DOM_FRAGMENT: true });
  for (const slot of Array.from(clean?.querySelectorAll(`[${SLOT}]`) ?? [])) {
    const entry = fresh[Number(slot.getAttribute(SLOT))];
    if (!entry) continue;
    const drawn = slot.ownerDocument.createDocumentFragment();
    drawn.append(...Array.from(slot.childNodes));
    if (cache.size >= CACHE_LIMIT) cache.clear();
    cache.set(entry.key, drawn.cloneNode(true) as DocumentFragment);
    entry.element.replaceChildren(drawn);
    entry.element.setAttribute(MATH_STATE, "drawn");
  }
}

function showFailure(element: HTMLElement, tex: string, displayMode: boolean, message: string): void {
  const doc = element.ownerDocument;
  const source = doc.createElement(displayMode ? "pre" : "code");
  source.className = "lumvar-math-source";
  source.textContent = tex;
  const line = doc.createElement(displayMode ? "div" : "span");
  line.className = "lumvar-math-error";
  line.textContent = message;
  element.replaceChildren(source, line);
  element.setAttribute(MATH_STATE, "error");
}

export interface MathPassHooks {
  /** Tells the reader something went wrong (already localised). */
  onNotice(text: string): void;
  /** The layout changed under the reader: called once formulas are typeset. */
  afterDrawn(): void;
  /** The library; the shared lazy load unless a test hands in its own. */
  load?: KatexLoad;
}

/**
 * Loads KaTeX for a body whose formulas still show their source (the first
 * document with math in this run) and typesets them once it is in. Gives
 * the cancel for the next render or the view's removal.
 */
export function scheduleMathPass(body: HTMLElement, hooks: MathPassHooks): () => void {
  if (pendingMath(body).length === 0) return () => undefined;
  let cancelled = false;
  (hooks.load ?? loadKatex)().then(
    (katex) => {
      if (cancelled) return;
      if (typesetMath(body, katex) > 0) hooks.afterDrawn();
    },
    (error: unknown) => {
      if (cancelled) return;
      const text = error instanceof Error ? error.message : String(error);
      hooks.onNotice(translate("mathLoadFailed", { error: text }));
    },
  );
  return () => {
    cancelled = true;
  };
}
