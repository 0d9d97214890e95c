// Elements the view itself put into a document: file links, drawn diagrams,
// their print copies and error lines. A document may write the same markup
// (`<div class="lumvar-mermaid">`, `<span class="lumvar-filelink"
// data-path=…>`) in raw HTML; the view acts only on the elements it made, so
// such a forgery stays ordinary document content. Each render replaces the
// body, so the registry never outlives the nodes it names.

export type OwnKind = "file-link" | "diagram" | "diagram-print" | "diagram-error";

const made = new WeakMap<Element, OwnKind>();

/** Records an element one of the view's passes created. */
export function claim<E extends Element>(element: E, kind: OwnKind): E {
  made.set(element, kind);
  return element;
}

export function isOwn(element: Element | null | undefined, kind: OwnKind): boolean {
  return !!element && made.get(element) === kind;
}

/** The nearest element at or above `start`, inside `body`, that the view made as `kind`. */
export function closestOwn(body: Element, start: Element | null, kind: OwnKind): Element | null {
  for (let element = start; element && element !== body; element = element.parentElement) {
    if (made.get(element) === kind) return body.contains(element) ? element : null;
  }
  return null;
}

/** The elements matching `selector` in `body` that the view made as `kind`, in document order. */
export function ownElements(body: ParentNode, selector: string, kind: OwnKind): Element[] {
  return Array.from(body.querySelectorAll(selector)).filter((element) => made.get(element) === kind);
}
