// Where a document's raw HTML leaves the HTML parser with nothing open. The
// view renders a long document as groups of top-level blocks so that a reload
// can keep the groups whose source did not change; a group must end where the
// parser has closed every element the document opened, or its neighbours
// would be parsed differently on their own (an open `<div>` in one block
// closed in a later one holds everything between). This scan only proposes
// where groups end: the renderer confirms each boundary with the parser itself
// (see blockReuse.ts), so a wrong guess costs speed, never a wrong page.

const VOID_ELEMENTS = new Set([
  "area",
  "base",
  "basefont",
  "bgsound",
  "br",
  "col",
  "embed",
  "frame",
  "hr",
  "img",
  "input",
  "keygen",
  "link",
  "meta",
  "param",
  "source",
  "track",
  "wbr",
]);

// Elements whose content the parser reads as text up to their end tag.
const TEXT_ELEMENTS = new Set([
  "iframe",
  "noembed",
  "noframes",
  "noscript",
  "plaintext",
  "script",
  "style",
  "textarea",
  "title",
  "xmp",
]);

const SPACE = /[\t\n\f\r ]/;
const LETTER = /[A-Za-z]/;
// A tag name as Markdown recognises one in running text.
const MARKDOWN_NAME = /^[A-Za-z][A-Za-z0-9-]*/;

/** What starts anything the parser could read as a tag, a comment or a declaration. */
export const TAG_START = /<[A-Za-z!?/]/;

/** Whether a block's source has anything the parser could read as a tag, a comment or a declaration. */
export function mayHoldHtml(source: string): boolean {
  return TAG_START.test(source);
}

/**
 * Follows the elements a run of blocks opens and closes in its raw HTML. Fed
 * block by block; `clean` tells whether everything opened so far is closed,
 * in order. Anything it cannot follow (a tag, comment or text element left
 * unfinished at the end of a block, an end tag that closes something else)
 * leaves it never clean again, which keeps the rest of the document together.
 */
export class RawHtmlScanner {
  private readonly open: string[] = [];
  private lost = false;

  get clean(): boolean {
    return !this.lost && this.open.length === 0;
  }

  /**
   * Scans one block's source. `markdown`: the block has no HTML block inside,
   * so raw HTML can only be inline, where backslash escapes and code spans
   * hide what would look like tags.
   */
  scan(source: string, markdown: boolean): void {
    let at = 0;
    const length = source.length;
    while (at < length && !this.lost) {
      const char = source[at] as string;
      if (markdown && char === "\\") {
        at += 2;
      } else if (markdown && char === "`") {
        at = afterCodeSpan(source, at);
      } else if (char === "<") {
        at = this.markup(source, at, markdown);
      } else {
        at += 1;
      }
    }
  }

  // Reads what starts at a "<"; gives where scanning goes on.
  private markup(source: string, at: number, markdown: boolean): number {
    const next = source[at + 1] ?? "";
    if (source.startsWith("<!--", at)) return this.until(commentEnd(source, at + 4));
    if (next === "!" || next === "?") return this.until(afterChar(source, at + 2, ">"));
    if (next === "/") {
      const first = source[at + 2] ?? "";
      if (first === ">") return at + 3;
      if (!LETTER.test(first)) return this.until(afterChar(source, at + 2, ">"));
      const name = tagName(source, at + 2, markdown);
      if (name === null) return at + 1;
      const end = tagEnd(source, at + 2 + name.length);
      if (end >= 0) this.close(name.toLowerCase());
      return this.until(end);
    }
    if (!LETTER.test(next)) return at + 1;
    const name = tagName(source, at + 1, markdown);
    if (name === null) return at + 1;
    const end = tagEnd(source, at + 1 + name.length);
    if (end < 0) return this.until(end);
    const lower = name.toLowerCase();
    if (TEXT_ELEMENTS.has(lower)) return this.until(textElementEnd(source, end, lower));
    if (!VOID_ELEMENTS.has(lower)) this.open.push(lower);
    return end;
  }

  private close(name: string): void {
    if (this.open.at(-1) === name) this.open.pop();
    else this.lost = true;
  }

  // A construct left unfinished in its block cannot be followed further.
  private until(end: number): number {
    if (end < 0) {
      this.lost = true;
      return Number.MAX_SAFE_INTEGER;
    }
    return end;
  }
}

function tagName(source: string, from: number, markdown: boolean): string | null {
  if (markdown) {
    const name = MARKDOWN_NAME.exec(source.slice(from, from + 64))?.[0];
    if (name === undefined) return null;
    const after = source[from + name.length];
    // "<https://…>" is an address, "a<b" is text: only a name ending where a tag's does is a tag.
    return after === undefined || after === "/" || after === ">" || SPACE.test(after) ? name : null;
  }
  let end = from;
  while (
    end < source.length &&
    !SPACE.test(source[end] as string) &&
    source[end] !== "/" &&
    source[end] !== ">"
  )
    end += 1;
  return source.slice(from, end);
}

// Past the ">" that ends a tag whose attributes start at `from`, or -1.
function tagEnd(source: string, from: number): number {
  let at = from;
  while (at < source.length) {
    const char = source[at];
    if (char === ">") return at + 1;
    if (char === "=") {
      at += 1;
      while (at < source.length && SPACE.test(source[at] as string)) at += 1;
      const quote = source[at];
      if (quote === '"' || quote === "'") {
        const close = source.indexOf(quote, at + 1);
        if (close < 0) return -1;
        at = close + 1;
      }
      continue;
    }
    at += 1;
  }
  return -1;
}

function commentEnd(source: string, from: number): number {
  if (source[from] === ">") return from + 1;
  if (source.startsWith("->", from)) return from + 2;
  const plain = source.indexOf("-->", from);
  const bang = source.indexOf("--!>", from);
  if (plain < 0) return bang < 0 ? -1 : bang + 4;
  return bang < 0 || plain < bang ? plain + 3 : bang + 4;
}

function afterChar(source: string, from: number, char: string): number {
  const at = source.indexOf(char, from);
  return at < 0 ? -1 : at + 1;
}

function textElementEnd(source: string, from: number, name: string): number {
  const lower = source.toLowerCase();
  for (let at = lower.indexOf(`</${name}`, from); at >= 0; at = lower.indexOf(`</${name}`, at + 1)) {
    const after = lower[at + 2 + name.length];
    if (after === undefined) return -1;
    if (after === ">" || after === "/" || SPACE.test(after)) return tagEnd(source, at + 2 + name.length);
  }
  return -1;
}

// Past a code span opening at `at`, or past the backticks when none closes there.
function afterCodeSpan(source: string, at: number): number {
  let run = at;
  while (source[run] === "`") run += 1;
  const ticks = run - at;
  for (let close = source.indexOf("`", run); close >= 0; close = source.indexOf("`", close)) {
    let end = close;
    while (source[end] === "`") end += 1;
    if (end - close === ticks) return end;
    close = end;
  }
  return run;
}
