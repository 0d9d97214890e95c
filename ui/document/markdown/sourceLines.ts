import type { MarkdownIt, StateCore } from "markdown-it";

/** A link definition as the engine keeps it. */
interface LinkReference {
  href: string;
  title: string;
}

/** The render environment: line numbers count lines of the whole file, front matter included. */
export type RenderEnv = {
  sourceLineOffset?: number;
  /** The link definitions, filled by the engine; seeded when a part of a document is parsed alone. */
  references?: Record<string, LinkReference>;
  /** The heading ids given so far, kept by the anchor plug-in; seeded likewise. */
  markdownItAnchor?: { slugs: Record<string, boolean> };
};

export const SOURCE_LINE = "data-source-line";
export const SOURCE_LINE_END = "data-source-line-end";

/**
 * Stamps every block token that has a source map with the 0-based lines it
 * came from (the end exclusive). Scroll memory and copy-as-Markdown map the
 * DOM back to the file through these. Added last, so it sees the heading ids
 * and task-list classes the other rules set.
 */
export function addSourceLines(md: MarkdownIt): void {
  // Only the engine says where a block came from: the same attributes written
  // in a document's raw HTML lose their name.
  const { html_block: block, html_inline: inline } = md.renderer.rules;
  md.renderer.rules.html_block = (tokens, idx, options, env, self) =>
    disownSourceLines(block ? block(tokens, idx, options, env, self) : (tokens[idx]?.content ?? ""));
  md.renderer.rules.html_inline = (tokens, idx, options, env, self) =>
    disownSourceLines(inline ? inline(tokens, idx, options, env, self) : (tokens[idx]?.content ?? ""));
  md.core.ruler.push("lumvar_source_lines", (state: StateCore) => {
    const env = state.env as RenderEnv | undefined;
    const offset = env?.sourceLineOffset ?? 0;
    for (const token of state.tokens) {
      if (!token.map || token.nesting < 0 || token.type === "inline") continue;
      token.attrSet(SOURCE_LINE, String(token.map[0] + offset));
      token.attrSet(SOURCE_LINE_END, String(token.map[1] + offset));
    }
  });
}

/** A source-line attribute as a number, or null when it is absent or not a whole number. */
export function readSourceLine(element: Element, attribute: string): number | null {
  const value = element.getAttribute(attribute);
  if (value === null || !/^\d+$/.test(value)) return null;
  return Number(value);
}

const MENTIONS_SOURCE_LINE = /data-source-line/i;
const OWN_NAME = /^data-source-line(?:-end)?$/i;
const SPACE = /[\t\n\f\r ]/;
const NAME_END = /[\t\n\f\r />=]/;
const UNQUOTED_END = /[\t\n\f\r >]/;
// A name the sanitiser does not keep, so the attribute is gone from the page.
const DISOWNED = "x-";

/**
 * Raw HTML with every source-line attribute in its start tags renamed, so a
 * document cannot tell copy-as-Markdown, scroll memory or change marks that
 * its markup stands for lines of its choosing. Follows the HTML tokenizer's
 * tag and attribute states; a quoted value may hold the name as it likes.
 */
export function disownSourceLines(html: string): string {
  if (!MENTIONS_SOURCE_LINE.test(html)) return html;
  let out = "";
  let copied = 0;
  const n = html.length;
  for (let at = html.indexOf("<"); at >= 0; at = html.indexOf("<", at)) {
    if (!/[a-zA-Z]/.test(html.charAt(at + 1))) {
      at += 1;
      continue;
    }
    let i = at + 1;
    while (i < n && !NAME_END.test(html.charAt(i))) i += 1;
    while (i < n) {
      const c = html.charAt(i);
      if (c === ">") {
        i += 1;
        break;
      }
      if (SPACE.test(c) || c === "/") {
        i += 1;
        continue;
      }
      // An attribute name; an "=" at its start belongs to it.
      const nameStart = i;
      i += 1;
      while (i < n && !NAME_END.test(html.charAt(i))) i += 1;
      if (OWN_NAME.test(html.slice(nameStart, i))) {
        out += html.slice(copied, nameStart) + DISOWNED;
        copied = nameStart;
      }
      let j = i;
      while (j < n && SPACE.test(html.charAt(j))) j += 1;
      if (html.charAt(j) !== "=") {
        i = j;
        continue;
      }
      j += 1;
      while (j < n && SPACE.test(html.charAt(j))) j += 1;
      const quote = html.charAt(j);
      if (quote === '"' || quote === "'") {
        const close = html.indexOf(quote, j + 1);
        i = close < 0 ? n : close + 1;
      } else {
        while (j < n && !UNQUOTED_END.test(html.charAt(j))) j += 1;
        i = j;
      }
    }
    at = i;
  }
  return out + html.slice(copied);
}
