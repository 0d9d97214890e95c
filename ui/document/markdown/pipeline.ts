import MarkdownIt from "markdown-it";
import type { Token } from "markdown-it";
import anchor from "markdown-it-anchor";
import { full as emoji } from "markdown-it-emoji";
import taskLists from "markdown-it-task-lists";
import { translate } from "../../i18n/i18n";
import { addAlerts } from "./alerts";
import { addFootnotes } from "./footnotes";
import { splitFrontMatter } from "./frontMatter";
import { highlightCode } from "./highlight";
import { sanitiseToFragment, sanitiseToHtml } from "./sanitise";
import { addMath } from "./math";
import { addSourceLines, type RenderEnv } from "./sourceLines";
import { addTagFilter } from "./tagFilter";
import { wellFormed } from "./wellFormed";

/** Above this many UTF-16 code units a document is shown as raw text and never parsed. */
export const PLAIN_TEXT_THRESHOLD = 1_500_000;

// One engine for the whole UI, configured once; no setting changes it.
const md = new MarkdownIt("default", {
  html: true,
  linkify: true,
  typographer: false,
  breaks: false,
  xhtmlOut: false,
  langPrefix: "language-",
  maxNesting: 100,
  highlight: (code, language) => highlightCode(code, language),
});
// Only addresses written with a scheme become links; bare domains and e-mail
// addresses in prose stay text.
md.linkify.set({ fuzzyLink: false, fuzzyEmail: false });
// Checkboxes are read-only: this viewer never writes the document.
md.use(taskLists, { enabled: false });
md.use(anchor, { slugify: headingSlug });
addTagFilter(md);
// What GitHub draws beyond the basics; each new block keeps the lines it came
// from, so the source-line rule still comes last.
addAlerts(md);
addFootnotes(md);
addMath(md);
// Shortcodes only: GitHub leaves emoticons such as ":)" as they are written.
md.use(emoji, { shortcuts: {} });
addSourceLines(md);

/** The anchor plug-in's own slug rule, made safe for text with lone surrogates. */
function headingSlug(text: string): string {
  return encodeURIComponent(wellFormed(text).trim().toLowerCase().replace(/\s+/g, "-"));
}

/** Renders one document to a sanitised HTML fragment. Never throws. */
export function renderMarkdown(text: string): string {
  return sanitiseToHtml(renderUnsafe(text));
}

/**
 * The same sanitised document as nodes of an inert document, for the view.
 * Skipping the serialise-and-parse round trip saves time on large documents,
 * inserts exactly the tree the sanitiser checked, and lets the view apply its
 * image policy before any image reaches a page that would load it.
 */
export function renderMarkdownFragment(text: string): DocumentFragment {
  return sanitiseToFragment(renderUnsafe(text));
}

// The front-matter block and the rendered body, before sanitising.
function renderUnsafe(text: string): string {
  const { fm, body, bodyLine } = splitFrontMatter(text);
  const head = fm === null ? "" : frontMatterDetails(fm, bodyLine);
  const env: RenderEnv = { sourceLineOffset: bodyLine };
  return head + md.render(body, env);
}

/**
 * Line breaks and NUL characters as the engine reads them, so lines counted
 * in the result are the lines the engine maps its tokens to.
 */
export function normalizeSource(text: string): string {
  return text.replace(/\r\n?/g, "\n").replace(/\0/g, "\uFFFD");
}

/** The engine's whole parse of a body of Markdown (already normalised): every rule, inline ones included. */
export function parseTokens(text: string, env: RenderEnv): Token[] {
  return md.parse(text, env);
}

/**
 * Only the block structure of a body of Markdown (already normalised): no
 * inline parse and none of the later rules. Far cheaper than a whole parse;
 * it still fills `env.references` with the link definitions.
 */
export function parseBlocks(text: string, env: RenderEnv): Token[] {
  const tokens: Token[] = [];
  md.block.parse(text, md, env, tokens);
  return tokens;
}

/**
 * Runs the engine's rules that follow the block stage (the inline parse,
 * links, task lists, emoji, heading ids, source lines) over block tokens
 * `parseBlocks` gave with the same `env`, as a whole parse would have run
 * them; gives the finished tokens. Each top-level block is finished on its
 * own terms, so the blocks of a document can be finished a run at a time,
 * in any order, once its block stage has collected the link definitions;
 * only heading ids depend on the headings before (see `headingIds`).
 */
export function finishBlocks(tokens: Token[], env: RenderEnv): Token[] {
  // The chain's first rules read the source and parse its blocks: with no
  // source they add nothing, and the rest work on the tokens given.
  const state = new md.core.State("", md, env);
  state.tokens = tokens;
  md.core.process(state);
  return state.tokens;
}

/**
 * The ids a whole parse gives the headings among block tokens, in document
 * order (the anchor plug-in numbers repeated ones), by their opening token,
 * with the base each id was made from. The headings are finished on copies,
 * so the tokens themselves are left for `finishBlocks`.
 */
export function headingIds(tokens: readonly Token[], env: RenderEnv): Map<Token, readonly [string, string]> {
  const opens: Token[] = [];
  const copies: Token[] = [];
  for (let i = 0; i + 2 < tokens.length; i += 1) {
    const open = tokens[i] as Token;
    if (open.type !== "heading_open") continue;
    opens.push(open);
    for (const token of [open, tokens[i + 1] as Token, tokens[i + 2] as Token]) {
      const copy = Object.assign(Object.create(Object.getPrototypeOf(token) as object) as Token, token);
      copy.attrs = token.attrs ? token.attrs.map(([name, value]) => [name, value] as [string, string]) : null;
      copy.children = token.children ? [] : null;
      copies.push(copy);
    }
  }
  const ids = new Map<Token, readonly [string, string]>();
  if (opens.length === 0) return ids;
  const finished = finishBlocks(copies, { ...env, markdownItAnchor: { slugs: {} } });
  let at = 0;
  for (let i = 0; i < finished.length; i += 1) {
    const token = finished[i] as Token;
    if (token.type !== "heading_open") continue;
    const id = token.attrGet("id");
    const open = opens[at];
    at += 1;
    if (open && id !== null) ids.set(open, [headingBase(finished[i + 1]), String(id)]);
  }
  return ids;
}

/** Unsanitised HTML of tokens the engine parsed with the same `env`. */
export function renderTokens(tokens: Token[], env: RenderEnv): string {
  return md.renderer.render(tokens, md.options, env);
}

/** The base a heading's id is made from before it is made unique (the anchor plug-in's rule). */
export function headingBase(inline: Token | undefined): string {
  const text = (inline?.children ?? [])
    .filter((child) => child.type === "text" || child.type === "code_inline")
    .map((child) => child.content)
    .join("");
  return headingSlug(text);
}

/** The one renderer the session can name. */
export const GFM_RENDERER = { id: "gfm", render: renderMarkdown } as const;

export function frontMatterDetails(fm: string, bodyLine: number): string {
  const escape = md.utils.escapeHtml;
  return (
    `<details class="lumvar-frontmatter" data-source-line="0" data-source-line-end="${bodyLine}">` +
    `<summary>${escape(translate("frontmatterLabel"))}</summary><pre>${escape(fm)}</pre></details>\n`
  );
}
