// A document too large to parse, shown as its raw text in blocks of parts.

/** About this many characters go into one block of a plain-text document. */
export const PLAIN_PART_CHARS = 16_384;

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

/** The parts of a plain-text document that go in before its first paint; the rest follow in slices. */
export const PLAIN_FIRST_PARTS = 2;

// One block for megabytes of text makes the engine lay out every line before
// the first one shows, for seconds during which the window takes no input.
// In parts the engine skips laying out those out of view (content-visibility),
// standing in an estimate of their height until they come near.
function plainBlock(doc: Document, part: string): HTMLPreElement {
  const pre = doc.createElement("pre");
  pre.className = "lumvar-plain";
  let lines = 1;
  for (let at = part.indexOf("\n"); at >= 0; at = part.indexOf("\n", at + 1)) lines += 1;
  pre.style.setProperty("contain-intrinsic-size", `auto ${(lines * 1.45).toFixed(1)}em`);
  pre.textContent = part;
  return pre;
}

/** Appends plain-text parts after those the body holds. */
export function appendPlainParts(body: HTMLElement, parts: readonly string[]): void {
  const blocks = body.ownerDocument.createDocumentFragment();
  for (const part of parts) blocks.append(plainBlock(body.ownerDocument, part));
  body.append(blocks);
}
