import DOMPurify from "dompurify";

// Form controls and dialogs have no business in a read-only document; the
// sanitiser drops the elements and keeps their text in place. FORCE_BODY parses
// the fragment as body content from its first character: otherwise a style
// element at the very start of a document would land in the parser's head
// and be lost. An SVG image (or filter image) would fetch its address past
// the view's image policy, as would the old presentational attributes that
// name a picture.
export const DOCUMENT_SANITISE = {
  FORBID_TAGS: ["form", "button", "select", "textarea", "dialog", "image", "feimage"],
  FORBID_ATTR: ["background", "poster"],
  FORCE_BODY: true,
};

// Most of what reaches the sanitiser is the Markdown engine's own markup:
// paragraphs, lists, tables, highlighted code, with a handful of attributes.
// For that markup the sanitiser's walk over every node (dozens of checks and
// expressions each, a text read of every text-only element) removes nothing,
// and on a long document it costs as much as parsing and laying out the page.
//
// So the HTML is parsed exactly as the sanitiser parses it, into a document
// that runs and loads nothing, and one cheap pass asks whether the tree holds
// anything beyond that markup. Accepted only when every node is one the
// sanitiser keeps as it is: elements from a short list of plain tags in their
// usual namespaces, and attributes the sanitiser itself, set up as for the
// document, approves one by one, with values it would not trim. Anything else
// (a comment, an unknown tag, a style element, a foreign attribute or name
// space) and the sanitiser runs over that same parsed tree. Either way the
// page gets exactly the nodes the sanitiser would have given.
//
// The document's sanitiser is an instance of its own, private to this file:
// the shared instance is one any library can add hooks to (the diagram
// library adds some that keep link targets), and those would make its
// output differ from what this check expects.

const HTML_NS = "http://www.w3.org/1999/xhtml";
const SVG_NS = "http://www.w3.org/2000/svg";

// Plain elements without scripting, loading (but images, which the view's
// image policy governs before they reach the page), raw text or odd parsing
// of their own; each is one the sanitiser allows.
const PLAIN_HTML = new Set([
  "a",
  "abbr",
  "b",
  "blockquote",
  "br",
  "caption",
  "code",
  "col",
  "colgroup",
  "dd",
  "del",
  "details",
  "div",
  "dl",
  "dt",
  "em",
  "h1",
  "h2",
  "h3",
  "h4",
  "h5",
  "h6",
  "hr",
  "i",
  "img",
  "input",
  "ins",
  "kbd",
  "li",
  "mark",
  "ol",
  "p",
  "pre",
  "q",
  "s",
  "samp",
  "section",
  "small",
  "span",
  "strong",
  "sub",
  "summary",
  "sup",
  "table",
  "tbody",
  "td",
  "tfoot",
  "th",
  "thead",
  "tr",
  "u",
  "ul",
  "var",
]);
// The alerts' icons: an svg element in HTML, with shapes inside it.
const PLAIN_SVG_CHILDREN = new Set(["path", "circle", "line", "polyline", "rect", "g"]);

// Source-line attributes are on nearly every block: a run of digits in a
// data attribute, which the sanitiser always keeps.
const SOURCE_LINE = "data-source-line";
const SOURCE_LINE_END = "data-source-line-end";
const DIGITS = /^\d+$/;

// Loads the image policy never sees: a style that names a picture (an escape
// could spell any of these, so any backslash counts) and a source on anything
// but an image (an image button, media). The sanitiser drops such attributes;
// the plain-markup check sends them to it.
const STYLE_LOADS = /(?:url|src|image|image-set)\s*\(|@import|\\/i;

/** Whether the document's sanitiser drops this attribute for what it would load. */
function attributeLoads(tag: string, name: string, value: string): boolean {
  if (name === "style") return STYLE_LOADS.test(value);
  return name === "src" && tag !== "img";
}

// The class names by which the view finds its panes and document bodies: a
// document that wrote them could pass its own markup off as the other pane.
// The sanitiser takes them out of a document's classes.
const VIEW_CLASSES = new Set(["pane", "pane-right", "markdown-pane", "markdown-scroller", "markdown-body"]);
const CLASS_SPLIT = /[\t\n\f\r ]+/;

function withoutViewClasses(value: string): string {
  return value
    .split(CLASS_SPLIT)
    .filter((name) => name !== "" && !VIEW_CLASSES.has(name))
    .join(" ");
}

const namesViewClass = (value: string) => value.split(CLASS_SPLIT).some((name) => VIEW_CLASSES.has(name));

// The document's sanitiser, fixed to its settings. It is given trees parsed
// here (see parseInert), so it parses nothing itself and needs no FORCE_BODY.
const purifier = DOMPurify(window);
purifier.setConfig({ ...DOCUMENT_SANITISE, FORCE_BODY: false, RETURN_DOM_FRAGMENT: true });
purifier.addHook("uponSanitizeAttribute", (element, data) => {
  if (data.keepAttr && attributeLoads(element.localName, data.attrName, data.attrValue))
    data.keepAttr = false;
  if (data.attrName === "class" && namesViewClass(data.attrValue))
    data.attrValue = withoutViewClasses(data.attrValue);
});
purifier.addHook("uponSanitizeElement", (node, data) => {
  // A style sheet that loads anything is dropped whole.
  if (data.tagName === "style" && STYLE_LOADS.test(node.textContent ?? "")) node.textContent = "";
});

// The sanitiser's answers for the attributes seen most (classes of highlighted
// code, alignments, icon shapes) are the same every time; kept for a while,
// by tag, then name, then value.
const MEMO_LIMIT = 20_000;
let memo = new Map<string, Map<string, Map<string, boolean>>>();
let memoSize = 0;

function attributeKept(tag: string, name: string, value: string): boolean {
  if (name === SOURCE_LINE || name === SOURCE_LINE_END) return DIGITS.test(value);
  let names = memo.get(tag);
  if (!names) memo.set(tag, (names = new Map<string, Map<string, boolean>>()));
  let values = names.get(name);
  if (!values) names.set(name, (values = new Map<string, boolean>()));
  let kept = values.get(value);
  if (kept === undefined) {
    // The sanitiser trims every value it keeps (but `value` attributes): a
    // value it would rewrite is not one it keeps as it is.
    kept =
      (name === "value" || value.trim() === value) &&
      !attributeLoads(tag, name, value) &&
      !(name === "class" && namesViewClass(value)) &&
      purifier.isValidAttribute(tag, name, value);
    if (memoSize >= MEMO_LIMIT) {
      memo = new Map();
      memoSize = 0;
    }
    values.set(value, kept);
    memoSize += 1;
  }
  return kept;
}

function elementKept(element: Element): boolean {
  const tag = element.localName;
  const space = element.namespaceURI;
  if (space === HTML_NS) {
    // The parser never puts an HTML element inside the shapes allowed below; asked all the same.
    if (!PLAIN_HTML.has(tag) || (element.parentElement?.namespaceURI ?? HTML_NS) !== HTML_NS) return false;
  } else if (space === SVG_NS) {
    const parent = element.parentElement?.namespaceURI ?? HTML_NS;
    if (tag === "svg" ? parent !== HTML_NS : parent !== SVG_NS || !PLAIN_SVG_CHILDREN.has(tag)) return false;
  } else return false;
  if (!element.hasAttributes()) return true;
  // Names and values as strings: reading them as Attr nodes would make and
  // keep a node per attribute of the whole document.
  for (const name of element.getAttributeNames()) {
    // A prefixed name (xlink:href, xml:lang) is an attribute in a name space of its own.
    if (name.includes(":") || !attributeKept(tag, name, element.getAttribute(name) ?? "")) return false;
  }
  return true;
}

/** Whether everything under `root` is plain markup the sanitiser would keep exactly as it is. */
function isPlainMarkup(root: Element): boolean {
  // Comments, processing instructions and CDATA sections come only from raw HTML.
  const walker = root.ownerDocument.createTreeWalker(
    root,
    NodeFilter.SHOW_COMMENT | NodeFilter.SHOW_PROCESSING_INSTRUCTION | NodeFilter.SHOW_CDATA_SECTION,
  );
  if (walker.nextNode()) return false;
  const elements = root.getElementsByTagName("*");
  for (let index = 0; index < elements.length; index += 1) {
    if (!elementKept(elements[index] as Element)) return false;
  }
  return true;
}

// The parser replaces the body with a frameset when one starts before any
// content; a line break first rules that out, so the HTML parses as it would
// anywhere inside a document (where a frameset tag is ignored), and a piece of
// a document parses as it does within the whole.
const LEAD = "<br>";

/** Parses HTML as body content from its first character, in a document that runs and loads nothing. */
function parseInert(html: string): HTMLElement {
  const parsed = new DOMParser().parseFromString(LEAD + html, "text/html");
  parsed.body.firstChild?.remove();
  return parsed.body;
}

/** Whether the HTML takes the cheap path: plain markup the sanitiser would keep exactly as it is. */
export function isPlainMarkupHtml(html: string): boolean {
  return isPlainMarkup(parseInert(html));
}

/** What the document's sanitiser alone makes of the HTML (the path `sanitiseToFragment` takes for anything but plain markup). */
export function purifyToFragment(html: string): DocumentFragment {
  return purify(parseInert(html));
}

function purify(body: HTMLElement): DocumentFragment {
  // Given a tree, the sanitiser gives nothing only for input it cannot take, which a parsed body never is.
  // (The settings fixed above rule; this one only tells the types what comes back.)
  return purifier.sanitize(body, { RETURN_DOM_FRAGMENT: true }) ?? document.createDocumentFragment();
}

/** Sanitised nodes of rendered HTML, for the view; the nodes belong to an inert document until inserted. */
export function sanitiseToFragment(html: string): DocumentFragment {
  const body = parseInert(html);
  if (!isPlainMarkup(body)) return purify(body);
  const fragment = body.ownerDocument.createDocumentFragment();
  while (body.firstChild) fragment.appendChild(body.firstChild);
  return fragment;
}

/** Sanitised rendered HTML, as markup. */
export function sanitiseToHtml(html: string): string {
  const fragment = sanitiseToFragment(html);
  // Serialised in the inert document: an image adopted into the page would load.
  const holder = fragment.ownerDocument.createElement("div");
  holder.append(fragment);
  return holder.innerHTML;
}
