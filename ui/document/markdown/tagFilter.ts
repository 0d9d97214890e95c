import type { MarkdownIt } from "markdown-it";

// The elements whose start tag makes the HTML parser read what follows as
// plain text (or drop it) until the matching end tag: left unclosed in a
// document, one of them swallows everything after it. GitHub disarms the same
// nine by writing the "<" of their tags as "&lt;", so the tag shows as text.
// A name counts as a tag when it ends where the parser ends a tag name (GitHub
// also stops at "\v"), and at the end of the raw HTML, so that nothing rendered
// after it can complete the tag.
const RAW_TEXT_TAG =
  /<(?=\/?(?:title|textarea|style|xmp|iframe|noembed|noframes|script|plaintext)(?:[\t\n\v\f\r />]|$))/gi;
const STYLE_START = /<style(?=[\t\n\f\r />])/gi;
const STYLE_END = /<\/style(?=[\t\n\f\r />])/gi;

/**
 * Adds GitHub's tag filter to the engine's raw HTML, inline and block. One
 * exception: a complete style element inside a single HTML block stays a style
 * element, so a document's own style rules still apply.
 */
export function addTagFilter(md: MarkdownIt): void {
  const { html_block: block, html_inline: inline } = md.renderer.rules;
  md.renderer.rules.html_block = (tokens, idx, options, env, self) =>
    filterRawHtml(block ? block(tokens, idx, options, env, self) : (tokens[idx]?.content ?? ""), true);
  md.renderer.rules.html_inline = (tokens, idx, options, env, self) =>
    filterRawHtml(inline ? inline(tokens, idx, options, env, self) : (tokens[idx]?.content ?? ""), false);
}

/** Raw HTML with the "<" of every filtered tag escaped; complete style elements kept when asked. */
export function filterRawHtml(html: string, keepStyleElements: boolean): string {
  const kept = keepStyleElements ? completeStyleTags(html) : new Set<number>();
  return html.replace(RAW_TEXT_TAG, (lt, at: number) => (kept.has(at) ? lt : "&lt;"));
}

/**
 * Where the start and end tags of each complete style element begin. The
 * element's text runs, as the parser reads it, from the end of its start tag
 * to the first "</style" that ends a tag name; both tags must end inside
 * `html`. What lies between is still filtered: should the start tag not be a
 * tag at all (inside a comment, say), the browser parses that text as markup.
 */
function completeStyleTags(html: string): Set<number> {
  const kept = new Set<number>();
  STYLE_START.lastIndex = 0;
  for (let start = STYLE_START.exec(html); start; start = STYLE_START.exec(html)) {
    const textFrom = tagEnd(html, start.index + "<style".length);
    if (textFrom < 0) break;
    STYLE_END.lastIndex = textFrom;
    const end = STYLE_END.exec(html);
    if (!end) break;
    const after = tagEnd(html, end.index + "</style".length);
    if (after < 0) break;
    kept.add(start.index).add(end.index);
    STYLE_START.lastIndex = after;
  }
  return kept;
}

type TagState = "beforeName" | "name" | "afterName" | "beforeValue" | "quoted" | "unquoted";
const SPACE = /[\t\n\f\r ]/;

/**
 * The index just after the ">" that closes a tag whose name ends at `from`, or
 * -1 when `html` ends first. Follows the HTML tokenizer's attribute states, so
 * a ">" inside a quoted attribute value does not close the tag.
 */
function tagEnd(html: string, from: number): number {
  let state: TagState = "beforeName";
  let quote = "";
  for (let i = from; i < html.length; i++) {
    const c = html.charAt(i);
    switch (state) {
      case "quoted":
        if (c === quote) state = "beforeName";
        continue;
      case "unquoted":
        if (c === ">") return i + 1;
        if (SPACE.test(c)) state = "beforeName";
        continue;
      case "beforeValue":
        if (c === ">") return i + 1;
        if (c === '"' || c === "'") {
          quote = c;
          state = "quoted";
        } else if (!SPACE.test(c)) state = "unquoted";
        continue;
      case "name":
        if (c === "=") state = "beforeValue";
        else if (c === ">") return i + 1;
        else if (c === "/") state = "beforeName";
        else if (SPACE.test(c)) state = "afterName";
        continue;
      case "afterName":
        if (c === "=") state = "beforeValue";
        else if (c === ">") return i + 1;
        else if (c === "/") state = "beforeName";
        else if (!SPACE.test(c)) state = "name";
        continue;
      default:
        // Before an attribute name, and the states that act like it here:
        // after a quoted value and after a "/" (an "=" starts a name there).
        if (c === ">") return i + 1;
        if (!SPACE.test(c) && c !== "/") state = "name";
    }
  }
  return -1;
}
