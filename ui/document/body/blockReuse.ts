import type { Token } from "markdown-it";
import {
  htmlByLine,
  parseStructure,
  reparseStructure,
  topLevelBlocks,
  type BlockStructure,
  type TopBlock,
} from "./blockParse";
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
  type PhaseMark,
} from "../markdown/pipeline";
import { sanitiseToFragment } from "../markdown/sanitise";
import { mayHoldHtml, RawHtmlScanner } from "./rawHtmlScan";
import { diffSequences } from "../changes/sequenceDiff";
import { readSourceLine, SOURCE_LINE, SOURCE_LINE_END, type RenderEnv } from "../markdown/sourceLines";

// A long document is rendered as groups of its top-level blocks, each group
// keyed by its own source. A reload of the same document parses only the
// block structure of the new text, keeps the DOM nodes of every group whose
// key is still there, and renders, sanitises and post-processes only the
// others. Everything a group's rendering depends on besides its source is
// checked before its nodes are kept: the link definitions of the whole
// document, the ids its headings get next to the headings before it, and
// the lines it starts on (only renumbered when the document cannot have
// written source-line attributes of its own).
//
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
type Heading = readonly [base: string, id: string];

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

interface RenderedBlocks {
  /** Blocks rendered under another key (another file, scheme, folders) are never kept. */
  readonly reuseKey: string;
  readonly groups: readonly Group[];
  /** The document's link definitions, as the engine read them. */
  readonly references: string;
  /** The group each top-level node of the body came from. */
  readonly owner: WeakMap<Node, Group>;
  /** The body's block structure, from which the next text's is parsed where it changed. */
  readonly structure: BlockStructure;
}

const rendered = new WeakMap<HTMLElement, RenderedBlocks>();

/** The body no longer shows blocks of a render (plain text went in): the next render starts afresh. */
export function forgetRenderedBlocks(body: HTMLElement): void {
  rendered.delete(body);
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
function headingsOf(tokens: readonly Token[], from: number, to: number): Heading[] {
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
function headingsFit(headings: readonly Heading[], given: Record<string, boolean>): boolean {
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

function sliceLines(text: string, starts: readonly number[], start: number, end: number): string {
  return text.slice(starts[start] ?? text.length, starts[end] ?? text.length);
}

// Footnotes are numbered in the order of their first reference across the
// whole document, and gathered at its end: a document with any is rendered whole.
const FOOTNOTE_SYNTAX = /\[\^/;
const WRITES_SOURCE_LINES = /data-source-line/i;
const FRONT_MATTER_KEY = "\u0000front matter\u0000";
// Past this many groups added and removed, the edit is not searched for: a
// rewrite that large is rendered whole.
const MAX_GROUP_EDITS = 2000;

function cutMarker(nonce: string): string {
  return `<span data-lumvar-cut="${nonce}"></span>`;
}

function isCut(node: Node, nonce: string): boolean {
  return node instanceof Element && node.getAttribute("data-lumvar-cut") === nonce;
}

function newNonce(): string {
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
function sanitiseParts(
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
 * Remembers the body's groups once all of the plan's nodes are in, so the
 * next render under the same `reuseKey` can keep them (null: nothing is
 * remembered, nor is anything kept from before).
 */
export function rememberWhole(
  body: HTMLElement,
  plan: WholePlan,
  reuseKey: string | null,
  owner: ReadonlyArray<readonly [Node, Group]>,
): void {
  if (reuseKey === null || !plan.reusable) {
    rendered.delete(body);
    return;
  }
  const map = new WeakMap<Node, Group>();
  for (const [node, group] of owner) map.set(node, group);
  rendered.set(body, {
    reuseKey,
    groups: plan.groups,
    references: plan.references,
    owner: map,
    structure: plan.structure,
  });
}

/**
 * Renders the whole document into a fragment for the body and remembers its
 * groups for the next render of the body under the same `reuseKey` (null:
 * nothing is remembered).
 */
export function renderWhole(
  body: HTMLElement,
  content: string,
  reuseKey: string | null,
  mark?: PhaseMark,
): DocumentFragment {
  const plan = planWhole(content);
  const parts = plan.groups.map((_, index) => plan.html(index));
  mark?.("markdown + highlight");
  const sanitised = sanitiseParts(plan, parts, 0);
  mark?.("sanitise");
  if (sanitised) {
    rememberWhole(body, plan, reuseKey, sanitised.owner);
    return sanitised.fragment;
  }
  rendered.delete(body);
  // A marker the parser moved may have left a trace (a formatting element
  // rebuilt around it): the document is parsed again without any.
  return sanitiseToFragment(parts.join(""));
}

/** A group of the new text, with where its nodes come from. */
interface Wanted {
  readonly group: Group;
  /** Kept nodes, already in the body; or a fragment of new ones. */
  readonly nodes: readonly Node[] | DocumentFragment;
}

/**
 * Brings the body from the document it shows to `content`, keeping the nodes
 * of every group that renders the same, and gives true; or gives false,
 * touching nothing, when the body's blocks cannot be kept (another key, a
 * first render, footnotes, a boundary the parser did not confirm). New nodes
 * go through `prepare` before they reach the page.
 */
export function updateInPlace(
  body: HTMLElement,
  content: string,
  reuseKey: string,
  prepare: PrepareNodes,
  mark?: PhaseMark,
): boolean {
  const before = rendered.get(body);
  if (!before || before.reuseKey !== reuseKey) return false;
  const { fm, body: source, bodyLine } = splitFrontMatter(content);
  const text = normalizeSource(source);
  if (FOOTNOTE_SYNTAX.test(text)) return false;
  const starts = lineStarts(text);
  // Parsed again where the text changed; whole when that cannot be done safely.
  const structure = reparseStructure(before.structure, text, starts) ?? parseStructure(text, starts);
  const references = structure.references;
  const referencesJson = JSON.stringify(references);
  const plans = planGroups(
    structure.blocks,
    (block) => sliceLines(text, starts, block.start, block.end),
    htmlByLine(text, starts),
  );
  mark?.("blocks");

  const keys: string[] = plans.map((plan) => sliceLines(text, starts, plan.start, plan.end));
  const frontKey = fm === null ? null : `${FRONT_MATTER_KEY}${bodyLine}\u0000${fm}`;
  if (frontKey !== null) keys.unshift(frontKey);
  // The groups kept in place are those the shortest edit from the old
  // sources to the new leaves alone; a group the edit removes in one place
  // and adds in another moved, and its nodes are moved with it.
  const hunks = diffSequences(
    before.groups.map((group) => group.key),
    keys,
    MAX_GROUP_EDITS,
  );
  if (!hunks) return false;
  const inPlace = new Map<number, Group>();
  const movable = new Map<string, Group[]>();
  let oldAt = 0;
  let newAt = 0;
  for (const hunk of [
    ...hunks,
    { oldStart: before.groups.length, oldEnd: 0, newStart: keys.length, newEnd: 0 },
  ]) {
    for (; oldAt < hunk.oldStart; oldAt += 1, newAt += 1) inPlace.set(newAt, before.groups[oldAt] as Group);
    for (let at = hunk.oldStart; at < hunk.oldEnd; at += 1) {
      const group = before.groups[at] as Group;
      movable.set(group.key, [...(movable.get(group.key) ?? []), group]);
    }
    oldAt = hunk.oldEnd;
    newAt = hunk.newEnd;
  }

  const current = liveNodes(body, before);
  const definitionsChanged = referencesJson !== before.references;
  const given: Record<string, boolean> = {};
  const nonce = newNonce();
  const wanted: Wanted[] = [];
  const moved = new Set<Node>();
  const keep = (at: number, start: number, end: number, last: boolean): Wanted | null => {
    const key = keys[at] as string;
    const stays = inPlace.get(at);
    const old = stays ?? movable.get(key)?.[0];
    if (!old) return null;
    if (old.last && !last) return null;
    if (definitionsChanged && key.includes("[")) return null;
    if (old.pinned && old.start !== start) return null;
    if (!headingsFit(old.headings, given)) return null;
    const nodes = current.get(old) ?? [];
    if (!stays) {
      movable.get(key)?.shift();
      for (const node of nodes) moved.add(node);
    }
    if (old.start !== start) shiftLines(nodes, start - old.start);
    return { group: { ...old, start, end, last }, nodes };
  };

  if (fm !== null && frontKey !== null) {
    const key = frontKey;
    const last = plans.length === 0;
    const kept = keep(0, 0, bodyLine, last);
    if (kept) wanted.push(kept);
    else {
      const fragment = groupFragment(frontMatterDetails(fm, bodyLine), last ? null : nonce);
      if (!fragment) return false;
      const group = { key, start: 0, end: bodyLine, pinned: false, headings: [], last };
      wanted.push({ group, nodes: fragment });
    }
  }
  for (const [index, plan] of plans.entries()) {
    const at = frontKey === null ? index : index + 1;
    const key = keys[at] as string;
    const start = plan.start + bodyLine;
    const end = plan.end + bodyLine;
    const last = index === plans.length - 1;
    const kept = keep(at, start, end, last);
    if (kept) {
      wanted.push(kept);
      continue;
    }
    const env: RenderEnv = {
      sourceLineOffset: start,
      references,
      markdownItAnchor: { slugs: { ...given } },
    };
    const tokens = parseTokens(key, env);
    const headings = headingsOf(tokens, 0, tokens.length);
    for (const [, id] of headings) given[id] = true;
    const fragment = groupFragment(renderTokens(tokens, env), last ? null : nonce);
    if (!fragment) return false;
    const pinned = WRITES_SOURCE_LINES.test(key);
    wanted.push({ group: { key, start, end, pinned, headings, last }, nodes: fragment });
  }
  mark?.("changed blocks");
  for (const { nodes } of wanted) if (!Array.isArray(nodes)) prepare(nodes as DocumentFragment);
  mark?.("post-passes");

  const owner = new WeakMap<Node, Group>();
  const kept = new Set<Node>();
  for (const { group, nodes } of wanted) {
    const list = Array.isArray(nodes)
      ? (nodes as readonly Node[])
      : Array.from((nodes as DocumentFragment).childNodes);
    for (const node of list) {
      owner.set(node, group);
      if (Array.isArray(nodes)) kept.add(node);
    }
  }
  for (const node of Array.from(body.childNodes)) if (!kept.has(node)) node.remove();
  // The kept nodes that stay are in order: the walk passes them, puts new
  // nodes and moved ones in before the next, and steps over moved ones still
  // at their old place.
  let cursor = body.firstChild;
  const settle = () => {
    while (cursor && moved.has(cursor)) cursor = cursor.nextSibling;
  };
  for (const { nodes } of wanted) {
    settle();
    if (!Array.isArray(nodes)) {
      body.insertBefore(nodes as DocumentFragment, cursor);
      continue;
    }
    for (const node of nodes as readonly Node[]) {
      settle();
      if (node === cursor) cursor = cursor.nextSibling;
      else {
        moved.delete(node);
        body.insertBefore(node, cursor);
      }
    }
  }
  mark?.("insert");
  rendered.set(body, {
    reuseKey,
    groups: wanted.map(({ group }) => group),
    references: referencesJson,
    owner,
    structure,
  });
  return true;
}

/**
 * The sanitised nodes of one group's HTML, or null when the parser does not
 * end it with nothing open: the marker after it must come out on top. The
 * last group has nothing after it to confirm (`nonce` null).
 */
function groupFragment(html: string, nonce: string | null): DocumentFragment | null {
  if (nonce === null) return sanitiseToFragment(html);
  const fragment = sanitiseToFragment(html + cutMarker(nonce));
  const last = fragment.lastChild;
  if (!last || !isCut(last, nonce)) return null;
  last.remove();
  return fragment;
}

/**
 * The body's top-level nodes by the group they belong to. A node a pass put
 * in place of another (a drawn diagram for its code block) belongs to the
 * group of the next node the render made: passes replace blocks, never the
 * line breaks that follow them.
 */
function liveNodes(body: HTMLElement, before: RenderedBlocks): Map<Group, Node[]> {
  const nodes = new Map<Group, Node[]>();
  let strays: Node[] = [];
  let last: Node[] | null = null;
  for (const node of Array.from(body.childNodes)) {
    const group = before.owner.get(node);
    if (!group) {
      strays.push(node);
      continue;
    }
    let list = nodes.get(group);
    if (!list) {
      list = [];
      nodes.set(group, list);
    }
    list.push(...strays, node);
    strays = [];
    last = list;
  }
  last?.push(...strays);
  return nodes;
}

function shiftLines(nodes: readonly Node[], delta: number): void {
  for (const node of nodes) {
    if (!(node instanceof Element)) continue;
    shiftElement(node, delta);
    for (const element of node.querySelectorAll(`[${SOURCE_LINE}], [${SOURCE_LINE_END}]`))
      shiftElement(element, delta);
  }
}

function shiftElement(element: Element, delta: number): void {
  for (const name of [SOURCE_LINE, SOURCE_LINE_END]) {
    const line = readSourceLine(element, name);
    if (line !== null) element.setAttribute(name, String(line + delta));
  }
}
