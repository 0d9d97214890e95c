import DOMPurify from "dompurify";
import MarkdownIt from "markdown-it";
import type { Token } from "markdown-it";
import anchor from "markdown-it-anchor";
import { full as emoji } from "markdown-it-emoji";
import taskLists from "markdown-it-task-lists";
import { translate } from "../i18n/i18n";
import { addAlerts } from "./alerts";
import { addFootnotes } from "./footnotes";
import { splitFrontMatter } from "./frontMatter";
import { highlightCode } from "./highlight";
import { addMath } from "./math";
import { addSourceLines, type RenderEnv } from "./sourceLines";
import { addTagFilter } from "./tagFilter";
import { wellFormed } from "./wellFormed";

/** Told the name of each step of a render as it completes; the render benchmark times the steps with it. */
export type PhaseMark = (phase: string) => void;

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

// Form controls and dialogs have no business in a read-only document; the
// sanitiser drops the elements and keeps their text in place. FORCE_BODY parses
// the fragment as body content from its first character: otherwise a style
// element at the very start of a document would land in the parser's head
// and be lost.
export const DOCUMENT_SANITISE = {
  FORBID_TAGS: ["form", "button", "select", "textarea", "dialog"],
  FORCE_BODY: true,
};

/** The anchor plug-in's own slug rule, made safe for text with lone surrogates. */
function headingSlug(text: string): string {
  return encodeURIComponent(wellFormed(text).trim().toLowerCase().replace(/\s+/g, "-"));
}

/** Renders one document to a sanitised HTML fragment. Never throws. */
export function renderMarkdown(text: string): string {
  return DOMPurify.sanitize(renderUnsafe(text), DOCUMENT_SANITISE);
}

/**
 * The same sanitised document as nodes of an inert document, for the view.
 * Skipping the serialise-and-parse round trip saves time on large documents,
 * inserts exactly the tree the sanitiser checked, and lets the view apply its
 * image policy before any image reaches a page that would load it.
 */
export function renderMarkdownFragment(text: string, mark?: PhaseMark): DocumentFragment {
  const html = renderUnsafe(text);
  mark?.("markdown + highlight");
  const fragment = DOMPurify.sanitize(html, { ...DOCUMENT_SANITISE, RETURN_DOM_FRAGMENT: true });
  mark?.("sanitise");
  // The sanitiser gives nothing only for input the HTML parser cannot take, which rendered text never is.
  return fragment ?? document.createDocumentFragment();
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

/** Unsanitised HTML of tokens the engine parsed with the same `env`. */
export function renderTokens(tokens: Token[], env: RenderEnv): string {
  return md.renderer.render(tokens, md.options, env);
}

/** Sanitised nodes of rendered HTML, for the view. */
export function sanitiseToFragment(html: string): DocumentFragment {
  const fragment = DOMPurify.sanitize(html, { ...DOCUMENT_SANITISE, RETURN_DOM_FRAGMENT: true });
  return fragment ?? document.createDocumentFragment();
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
