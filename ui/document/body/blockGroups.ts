// A document's top-level blocks, joined into groups that the HTML parser
// ends with nothing open: the unit a long document is rendered, sliced and
// reused in. Everything here is planned from the source alone, except the
// sanitising that confirms each boundary.
import type { Token } from "markdown-it";
import { topLevelBlocks, type BlockStructure, type TopBlock } from "./blockParse";
import { splitFrontMatter } from "../markdown/frontMatter";
import { lineStarts } from "../changes/textLines";
import {
  finishBlocks,
  frontMatterDetails,
  headingBase,
  headingIds,
  normalizeSource,
  parseBlocks,
  parseTokens,
  renderTokens,
} from "../markdown/pipeline";
import { sanitiseToFragment } from "../markdown/sanitise";
import { mayHoldHtml, RawHtmlScanner } from "./rawHtmlScan";
import type { RenderEnv } from "../markdown/sourceLines";

// Safety: every group's HTML goes through the sanitiser, alone or with the
// whole document; kept nodes are nodes the sanitiser already produced.
//
// Exactness: a group is parsed on its own only where the HTML parser has
// nothing open. Groups end where the raw-HTML scan says so, and each boundary
// is confirmed by the parser: an empty marker element is put there and must
// come out of the sanitiser as a top-level node. A marker that ends up inside
// an element, or inside a formatting element the parser rebuilds, disproves
// the boundary, and the document is then rendered whole.

/** A heading's id base and the id it got. */
export type Heading = readonly [base: string, id: string];

export interface Group {
  /** The group's source (its lines with their line breaks), or the front matter's key. */
  readonly key: string;
  /** The first and past-the-last file line. */
  readonly start: number;
  readonly end: number;
  /** Its source writes source-line attributes of its own: kept only where it stands. */
  readonly pinned: boolean;
  readonly headings: readonly Heading[];
  /** The last group: nothing confirmed that the parser ends it with nothing open, so it is kept only as the last. */
  readonly last: boolean;
}
/** A run of top-level blocks rendered together: its tokens and lines within the body text. */
export interface GroupPlan {
  readonly from: number;
  readonly to: number;
  readonly start: number;
  readonly end: number;
}

/**
 * Joins blocks into groups: a block on its own, unless raw HTML in it leaves
 * an element open, in which case the group runs on until the elements are
 * closed (or to the end).
 */
export function planGroups(
  blocks: readonly TopBlock[],
  sourceOf: (block: TopBlock) => string,
  mayHold: (block: TopBlock) => boolean = (block) => mayHoldHtml(sourceOf(block)),
): GroupPlan[] {
  const groups: GroupPlan[] = [];
  let open: { from: number; to: number; start: number; end: number } | null = null;
  let scanner = new RawHtmlScanner();
  for (const block of blocks) {
    const raw = block.kind !== "code" && mayHold(block);
    const source = raw ? sourceOf(block) : "";
    if (open) {
      open.to = block.to;
      open.end = Math.max(open.end, block.end);
      if (raw) scanner.scan(source, block.kind === "markdown");
      if (scanner.clean) {
        groups.push(open);
        open = null;
      }
      continue;
    }
    if (raw) {
      scanner = new RawHtmlScanner();
      scanner.scan(source, block.kind === "markdown");
      if (!scanner.clean) {
        open = { from: block.from, to: block.to, start: block.start, end: block.end };
        continue;
      }
    }
    groups.push({ from: block.from, to: block.to, start: block.start, end: block.end });
  }
  if (open) groups.push(open);
  return groups;
}

/** The ids the headings among the tokens got, with their bases. */
export function headingsOf(tokens: readonly Token[], from: number, to: number): Heading[] {
  const headings: Heading[] = [];
  for (let i = from; i < to; i += 1) {
    const token = tokens[i] as Token;
    if (token.type !== "heading_open") continue;
    const id = token.attrGet("id");
    if (id !== null) headings.push([headingBase(tokens[i + 1]), String(id)]);
  }
  return headings;
}

/**
 * Whether headings would get the ids they have after the ids already given,
 * by the anchor plug-in's rule (the base, then base-1, base-2, …); when they
 * would, their ids join those given.
 */
export function headingsFit(headings: readonly Heading[], given: Record<string, boolean>): boolean {
  if (headings.length === 0) return true;
  const taken = new Set<string>();
  for (const [base, id] of headings) {
    let slug = base;
    for (let n = 1; Object.hasOwn(given, slug) || taken.has(slug); n += 1) slug = `${base}-${n}`;
    if (slug !== id) return false;
    taken.add(slug);
  }
  for (const slug of taken) given[slug] = true;
  return true;
}

export function sliceLines(text: string, starts: readonly number[], start: number, end: number): string {
  return text.slice(starts[start] ?? text.length, starts[end] ?? text.length);
}

// Footnotes are numbered in the order of their first reference across the
// whole document, and gathered at its end: a document with any is rendered whole.
export const FOOTNOTE_SYNTAX = /\[\^/;
export const WRITES_SOURCE_LINES = /data-source-line/i;
export const FRONT_MATTER_KEY = "\u0000front matter\u0000";

function cutMarker(nonce: string): string {
  return `<span data-lumvar-cut="${nonce}"></span>`;
}

function isCut(node: Node, nonce: string): boolean {
  return node instanceof Element && node.getAttribute("data-lumvar-cut") === nonce;
}

export function newNonce(): string {
  const bytes = new Uint32Array(2);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (value) => value.toString(36)).join("");
}

/** What the renderer does to sanitised nodes before they reach the page: math, image policy, file links. */
export type PrepareNodes = (fragment: DocumentFragment) => void;

/** A document's first render, planned: its groups and, group by group, their HTML before sanitising. */
export interface WholePlan {
  /** The groups in order (the front matter first, when there is one). */
  readonly groups: readonly Group[];
  /** The characters of source each group holds. */
  readonly sizes: readonly number[];
  /** The unsanitised HTML of the group at `index`. */
  html(index: number): string;
  /** A reload may keep the groups' nodes: the document has no footnotes. */
  readonly reusable: boolean;
  /** The document's link definitions, as the engine read them. */
  readonly references: string;
  /** The body's block structure, for the next reload to parse again only where it changed. */
  readonly structure: BlockStructure;
}

/**
 * Parses the document's block structure once and cuts it into its groups;
 * the inline parse, highlighting and rendering of a group are left to
 * `html`, so a first render in slices pays for the slices it has put in.
 * The block stage collects every link definition before any group is
 * finished, and the heading ids are given in document order up front: each
 * group comes out as the whole parse would have made it. A document with
 * footnotes is parsed whole at once (they are numbered across it).
 */
export function planWhole(content: string): WholePlan {
  const { fm, body: source, bodyLine } = splitFrontMatter(content);
  const text = normalizeSource(source);
  const env: RenderEnv = { sourceLineOffset: bodyLine };
  const footnotes = FOOTNOTE_SYNTAX.test(text);
  const tokens = footnotes ? parseTokens(text, env) : parseBlocks(text, env);
  const starts = lineStarts(text);
  const blocks = topLevelBlocks(tokens, starts.length);
  const plans = planGroups(blocks, (block) => sliceLines(text, starts, block.start, block.end));
  const ids = footnotes ? null : headingIds(tokens, env);
  const groups: Group[] = [];
  const sizes: number[] = [];
  const renders: Array<() => string> = [];
  if (fm !== null) {
    renders.push(() => frontMatterDetails(fm, bodyLine));
    sizes.push(fm.length);
    groups.push({
      key: `${FRONT_MATTER_KEY}${bodyLine}\u0000${fm}`,
      start: 0,
      end: bodyLine,
      pinned: false,
      headings: [],
      last: plans.length === 0,
    });
  }
  for (const [index, plan] of plans.entries()) {
    const key: string = sliceLines(text, starts, plan.start, plan.end);
    const own = tokens.slice(plan.from, plan.to);
    let finished: Token[] | null = ids ? null : own;
    renders.push(() => renderTokens((finished ??= finishGroup(own, env, ids ?? new Map())), env));
    sizes.push(key.length);
    groups.push({
      key,
      start: plan.start + bodyLine,
      end: plan.end + bodyLine,
      pinned: WRITES_SOURCE_LINES.test(key),
      headings: ids ? headingsAmong(own, ids) : headingsOf(tokens, plan.from, plan.to),
      last: index === plans.length - 1,
    });
  }
  return {
    groups,
    sizes,
    html: (index) => renders[index]?.() ?? "",
    reusable: !footnotes,
    references: JSON.stringify(env.references ?? {}),
    structure: { text, starts, blocks, references: env.references ?? {} },
  };
}

/** The headings among a group's block tokens, with the ids the document gives them. */
function headingsAmong(tokens: readonly Token[], ids: ReadonlyMap<Token, Heading>): Heading[] {
  const headings: Heading[] = [];
  for (const token of tokens) {
    const heading = ids.get(token);
    if (heading) headings.push(heading);
  }
  return headings;
}

/**
 * Finishes a group's block tokens (see `finishBlocks`), once. The anchor
 * plug-in, seeing only this group, numbers its headings from scratch; each
 * gets the id the document gives it in its place.
 */
function finishGroup(tokens: Token[], env: RenderEnv, ids: ReadonlyMap<Token, Heading>): Token[] {
  const finished = finishBlocks(tokens, { ...env, markdownItAnchor: { slugs: {} } });
  for (const token of finished) {
    const heading = token.type === "heading_open" ? ids.get(token) : undefined;
    if (heading) token.attrSet("id", heading[1]);
  }
  return finished;
}

/**
 * Sanitises the HTML of the plan's groups `from` to `to` (past the last)
 * with a marker between each two and one after the last (unless it ends the
 * document), and gives the nodes with the group each came from; or null
 * when a marker did not come out on top, so a boundary is not one the parser
 * confirms.
 */
export function sanitiseGroups(
  plan: WholePlan,
  from: number,
  to: number,
): { fragment: DocumentFragment; owner: Array<[Node, Group]> } | null {
  const parts: string[] = [];
  for (let index = from; index < to; index += 1) parts.push(plan.html(index));
  return sanitiseParts(plan, parts, from);
}

// Sanitises the rendered HTML of the groups from `from` on, one part each, as sanitiseGroups tells.
export function sanitiseParts(
  plan: WholePlan,
  parts: readonly string[],
  from: number,
): { fragment: DocumentFragment; owner: Array<[Node, Group]> } | null {
  const to = from + parts.length;
  const nonce = newNonce();
  const closed = to < plan.groups.length;
  const fragment = sanitiseToFragment(parts.join(cutMarker(nonce)) + (closed ? cutMarker(nonce) : ""));
  const owner: Array<[Node, Group]> = [];
  let index = from;
  for (const node of Array.from(fragment.childNodes)) {
    if (isCut(node, nonce)) {
      node.remove();
      index += 1;
      continue;
    }
    const group = plan.groups[index];
    if (group) owner.push([node, group]);
  }
  const confirmed = to === from || index === (closed ? to : to - 1);
  return confirmed ? { fragment, owner } : null;
}

/**
 * The sanitised nodes of one group's HTML, or null when the parser does not
 * end it with nothing open: the marker after it must come out on top. The
 * last group has nothing after it to confirm (`nonce` null).
 */
export function groupFragment(html: string, nonce: string | null): DocumentFragment | null {
  if (nonce === null) return sanitiseToFragment(html);
  const fragment = sanitiseToFragment(html + cutMarker(nonce));
  const last = fragment.lastChild;
  if (!last || !isCut(last, nonce)) return null;
  last.remove();
  return fragment;
}
