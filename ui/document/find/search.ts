import { translate } from "../../i18n/i18n";

/** Past this many hits nothing more is highlighted; the count then shows "+". */
export const MAX_SEARCH_HITS = 2000;

export const SEARCH_HIT_CLASS = "lumvar-search-hit";

/**
 * Lower case of a text, keeping every offset in place and free of context,
 * so a text folds the same whole or in pieces: a character whose lower case
 * has another length (the dotted capital I becomes two code units) stays as
 * it is, and the final sigma, the one lower case that depends on its
 * neighbours, becomes the ordinary one.
 */
export function foldCase(text: string): string {
  let lower = text.toLowerCase();
  if (lower.length !== text.length) {
    lower = "";
    for (const char of text) {
      const one = char.toLowerCase();
      lower += one.length === char.length ? one : char;
    }
  }
  return lower.includes("ς") ? lower.replaceAll("ς", "σ") : lower;
}

/**
 * Wraps every occurrence of `query` in the body's text in a hit mark, case
 * insensitively, and gives the hits in document order. Each text node is
 * searched on its own, so a match never spans an element boundary (half a
 * word in bold finds nothing); matches do not overlap; at most
 * MAX_SEARCH_HITS are made. Text inside svg (diagrams) and formulas' MathML is
 * not searched.
 * `query` is expected trimmed; an empty one finds nothing.
 */
export function highlightMatches(body: HTMLElement, query: string): HTMLElement[] {
  const hits: HTMLElement[] = [];
  if (query.length === 0) return hits;
  const needle = foldCase(query);
  const drawn = unseenText(body);
  // A plain text walk: a filter would call back into script for every node,
  // which costs several times the walk itself in a long document. The walk
  // is lazy, so a one-letter query stops at the limit.
  const walker = body.ownerDocument.createTreeWalker(body, NodeFilter.SHOW_TEXT);
  while (hits.length < MAX_SEARCH_HITS) {
    const node = walker.nextNode() as Text | null;
    if (!node) break;
    if (drawn.has(node)) continue;
    const last = wrapMatches(node, needle, hits);
    // Carry on after what this node became, never inside a mark just made.
    if (last) walker.currentNode = last;
  }
  return hits;
}

/**
 * The text nodes inside the body's svg elements (diagram labels and styles)
 * and inside typeset formulas' MathML, which is there for screen readers and
 * never seen: neither is the document's visible text.
 */
function unseenText(body: HTMLElement): Set<Node> {
  const nodes = new Set<Node>();
  const hidden = [...body.getElementsByTagName("svg"), ...body.getElementsByClassName("katex-mathml")];
  for (const container of hidden) {
    // Icons (the copy buttons') hold no text; only diagrams need the walk.
    if (container.textContent === "") continue;
    const walker = body.ownerDocument.createTreeWalker(container, NodeFilter.SHOW_TEXT);
    while (walker.nextNode()) nodes.add(walker.currentNode);
  }
  return nodes;
}

/**
 * Replaces one text node by its pieces and hit marks, cutting each piece
 * from the original text once (a long plain-text block is never copied per
 * hit). Gives the deepest last node that took its place, or null when
 * nothing matched and the node stays.
 */
function wrapMatches(node: Text, needle: string, hits: HTMLElement[]): Node | null {
  const data = node.data;
  const folded = foldCase(data);
  let at = folded.indexOf(needle);
  if (at < 0) return null;
  const doc = node.ownerDocument;
  const pieces = doc.createDocumentFragment();
  let from = 0;
  while (at >= 0 && hits.length < MAX_SEARCH_HITS) {
    if (at > from) pieces.append(data.slice(from, at));
    const mark = doc.createElement("mark");
    mark.className = SEARCH_HIT_CLASS;
    mark.append(data.slice(at, at + needle.length));
    pieces.append(mark);
    hits.push(mark);
    from = at + needle.length;
    at = folded.indexOf(needle, from);
  }
  if (from < data.length) pieces.append(data.slice(from));
  const last = pieces.lastChild;
  node.replaceWith(pieces);
  return last?.lastChild ?? last;
}

/**
 * Unwraps the hits that are still in the document and normalises their
 * former parents, so the text nodes a search split join again. A hit whose
 * block has since been replaced (by a diagram, say) is skipped.
 */
export function clearHighlights(hits: readonly HTMLElement[]): void {
  const marks = new Set<Node>();
  const parents = new Set<Node>();
  for (const hit of hits) {
    if (!hit.parentNode || !hit.isConnected) continue;
    marks.add(hit);
    parents.add(hit.parentNode);
  }
  for (const parent of parents) joinRuns(parent, marks);
}

/**
 * Node.normalize for the children of one element, taking the given marks
 * for their text: each run of text nodes and marks becomes one text node,
 * and empty text nodes go. One pass with one removal per piece, where
 * unwrapping each mark and then normalising would move every piece twice;
 * the engine's normalize also copies the growing text at each join, which
 * is slow in a long plain-text block split by many hits.
 */
function joinRuns(parent: Node, marks: ReadonlySet<Node>): void {
  const inRun = (node: Node) => node.nodeType === Node.TEXT_NODE || marks.has(node);
  let child: Node | null = parent.firstChild;
  while (child) {
    if (!inRun(child)) {
      child = child.nextSibling;
      continue;
    }
    let kept: Text | null = null;
    const parts: string[] = [];
    let node: Node | null = child;
    while (node && inRun(node)) {
      const next: Node | null = node.nextSibling;
      parts.push(node.textContent ?? "");
      if (!kept && node.nodeType === Node.TEXT_NODE) kept = node as Text;
      else parent.removeChild(node);
      node = next;
    }
    const text = parts.join("");
    if (!kept) {
      if (text) parent.insertBefore(child.ownerDocument?.createTextNode(text) ?? new Text(text), node);
    } else if (text.length === 0) kept.remove();
    else if (kept.data !== text) kept.data = text;
    child = node;
  }
}

/** The find bar's count: "3/12", "0 hits" or nothing, and "+" once the limit is reached. */
export function searchCountText(count: number, index: number, trimmedQuery: string): string {
  const text = count > 0 ? `${index + 1}/${count}` : trimmedQuery.length > 0 ? translate("searchNoHits") : "";
  return count >= MAX_SEARCH_HITS ? `${text}+` : text;
}

/** The index one step from `index`, wrapping at both ends; -1 when there is nothing to step through. */
export function stepIndex(index: number, count: number, step: 1 | -1): number {
  if (count <= 0) return -1;
  return (((index + step) % count) + count) % count;
}

/**
 * Scrolls `scroller` so that `target` shows: vertically centred, or with its
 * top at the scroller's top edge. Boxes between them that scroll sideways
 * (wide code blocks and tables) bring it into view horizontally. Nothing
 * outside the scroller moves, unlike scrollIntoView, which would also shift
 * the clipped pane around it.
 */
export function revealInScroller(target: Element, scroller: HTMLElement, block: "center" | "start"): void {
  // A hit whose block a later pass replaced (a diagram) has no place to show.
  if (!target.isConnected) return;
  const view = scroller.ownerDocument.defaultView;
  for (let box = target.parentElement; box && box !== scroller; box = box.parentElement) {
    if (box.scrollWidth <= box.clientWidth) continue;
    const overflow = view?.getComputedStyle(box).overflowX;
    if (overflow !== "auto" && overflow !== "scroll") continue;
    const boxRect = box.getBoundingClientRect();
    const rect = target.getBoundingClientRect();
    if (rect.left < boxRect.left) box.scrollLeft -= boxRect.left - rect.left + 16;
    else if (rect.right > boxRect.left + box.clientWidth)
      box.scrollLeft += rect.right - (boxRect.left + box.clientWidth) + 16;
  }
  const rect = target.getBoundingClientRect();
  const top = scroller.getBoundingClientRect().top;
  const offset =
    block === "start" ? rect.top - top : rect.top - top - (scroller.clientHeight - rect.height) / 2;
  scroller.scrollTop += offset;
}
