import { claim } from "./ownMarkup";
import { scanFileNames } from "./fileNameScan";
import { isMarkdownPath, resolveDocumentRef } from "../markdown/paths";

/** At most this many file names become links in one render. */
export const MAX_FILE_LINKS = 500;

const EXCLUDED = "a, pre, script, style, .lumvar-filelink";
// A cheap test that rules out almost every text node before the full scan.
const MAY_HOLD_NAME = /\.m(?:d|arkdown)/i;

/**
 * Turns Markdown file names written in running text ("see ../notes/plan.md")
 * into clickable file links when they resolve inside the added folders.
 * Code blocks, existing links and the tails of absolute paths are left alone;
 * inline code is not, since that is how people usually write file names.
 */
export function linkFileNames(body: ParentNode & Node, docPath: string, roots: readonly string[]): void {
  let budget = MAX_FILE_LINKS;
  // Collect first, then edit, so the walk never trips over its own changes.
  for (const node of collectTextNodes(body)) {
    if (budget === 0) return;
    budget -= linkNode(node, docPath, roots, budget);
  }
}

// Text nodes that may hold a name and sit in no excluded element. The text
// test comes first and rules out nearly every node, so only those few look
// at their ancestors: no script runs for each element of a long document.
function collectTextNodes(body: Node): Text[] {
  const doc = body.ownerDocument ?? document;
  const walker = doc.createTreeWalker(body, NodeFilter.SHOW_TEXT);
  const nodes: Text[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!MAY_HOLD_NAME.test((node as Text).data)) continue;
    const excluded = node.parentElement?.closest(EXCLUDED);
    if (!excluded || !body.contains(excluded)) nodes.push(node as Text);
  }
  return nodes;
}

// Wraps up to `budget` names found in one text node; gives how many it made.
function linkNode(node: Text, docPath: string, roots: readonly string[], budget: number): number {
  const text = node.data;
  const doc = node.ownerDocument;
  const parts: Node[] = [];
  let made = 0;
  let copied = 0;
  for (const match of scanFileNames(text)) {
    if (made === budget) break;
    // The tail of an absolute path ("/abs/path/plan.md") is never linked.
    if (match.index > 0 && text[match.index - 1] === "/") continue;
    const path = resolveDocumentRef(docPath, match.text, roots);
    if (path === null || !isMarkdownPath(path)) continue;
    if (match.index > copied) parts.push(doc.createTextNode(text.slice(copied, match.index)));
    parts.push(fileLink(doc, match.text, path));
    copied = match.index + match.text.length;
    made += 1;
  }
  if (made === 0) return 0;
  if (copied < text.length) parts.push(doc.createTextNode(text.slice(copied)));
  node.replaceWith(...parts);
  return made;
}

function fileLink(doc: Document, text: string, path: string): HTMLSpanElement {
  const span = claim(doc.createElement("span"), "file-link");
  span.className = "lumvar-filelink";
  span.dataset.path = path;
  span.title = path;
  span.setAttribute("role", "link");
  span.textContent = text;
  return span;
}
