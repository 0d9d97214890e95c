import { translate } from "../i18n/i18n";
import { addCopyButtons } from "./copyButtons";
import { linkFileNames } from "./fileLinks";
import { applyImagePolicy } from "./images";
import { PLAIN_TEXT_THRESHOLD, renderMarkdownFragment, type PhaseMark } from "./pipeline";

/** About this many characters go into one block of a plain-text document. */
export const PLAIN_PART_CHARS = 32_768;

/**
 * Cuts a long text into parts of about `size` characters, each ending before
 * a line break (the break itself falls between two parts, where the block
 * boundary stands for it). A line longer than `size` is cut where it reaches
 * that length, never inside a surrogate pair.
 */
export function plainTextParts(text: string, size = PLAIN_PART_CHARS): string[] {
  const parts: string[] = [];
  let from = 0;
  while (text.length - from > size) {
    const limit = from + size;
    const feed = text.lastIndexOf("\n", limit);
    if (feed >= from) {
      parts.push(text.slice(from, feed));
      from = feed + 1;
      continue;
    }
    const low = text.charCodeAt(limit);
    const cut = low >= 0xdc00 && low <= 0xdfff ? limit - 1 : limit;
    parts.push(text.slice(from, cut));
    from = cut;
  }
  parts.push(text.slice(from));
  return parts;
}

// One block for megabytes of text makes the engine lay out every line before
// the first one shows, for seconds during which the window takes no input.
// In parts the engine skips laying out those out of view (content-visibility),
// standing in an estimate of their height until they come near.
function plainTextBlocks(doc: Document, content: string): DocumentFragment {
  const blocks = doc.createDocumentFragment();
  for (const part of plainTextParts(content)) {
    const pre = doc.createElement("pre");
    pre.className = "lumvar-plain";
    let lines = 1;
    for (let at = part.indexOf("\n"); at >= 0; at = part.indexOf("\n", at + 1)) lines += 1;
    pre.style.setProperty("contain-intrinsic-size", `auto ${(lines * 1.45).toFixed(1)}em`);
    pre.textContent = part;
    blocks.append(pre);
  }
  return blocks;
}

export interface RenderTarget {
  readonly filePath: string;
  readonly content: string;
  readonly roots: readonly string[];
  /** Puts a code block's text on the clipboard. */
  copyText(text: string): Promise<unknown>;
  /** Tells the reader something went wrong (already localised). */
  onNotice(text: string): void;
}

/**
 * Replaces the body's content with the document: rendered and post-processed,
 * or, above the plain-text threshold, its raw text without any parsing.
 * Gives whether plain-text mode was used.
 */
export function renderDocumentBody(body: HTMLElement, target: RenderTarget, mark?: PhaseMark): boolean {
  const { filePath, content, roots } = target;
  if (content.length > PLAIN_TEXT_THRESHOLD) {
    body.replaceChildren(plainTextBlocks(body.ownerDocument, content));
    return true;
  }
  const fragment = renderMarkdownFragment(content, mark);
  applyImagePolicy(fragment, filePath, roots);
  mark?.("image policy");
  linkFileNames(fragment, filePath, roots);
  mark?.("file links");
  body.replaceChildren(fragment);
  mark?.("insert");
  // Last, and on the live page: the buttons depend on the blocks' computed position.
  addCopyButtons(
    body,
    translate("copyCodeBlock"),
    (text) => target.copyText(text),
    () => target.onNotice(translate("copyFailed")),
  );
  mark?.("copy buttons");
  return false;
}
