import { htmlByLine, parseStructure, reparseStructure, type BlockStructure } from "./blockParse";
import {
  FOOTNOTE_SYNTAX,
  FRONT_MATTER_KEY,
  groupFragment,
  headingsFit,
  headingsOf,
  newNonce,
  planGroups,
  planWhole,
  sanitiseParts,
  sliceLines,
  WRITES_SOURCE_LINES,
  type Group,
  type WholePlan,
} from "./blockGroups";
import { splitFrontMatter } from "../markdown/frontMatter";
import { lineStarts } from "../changes/textLines";
import { frontMatterDetails, normalizeSource, parseTokens, renderTokens } from "../markdown/pipeline";
import { sanitiseToFragment } from "../markdown/sanitise";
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
// A reload goes in three steps: planReuse decides from the sources alone
// which groups are kept and which are made anew; renderNewGroups makes the
// new ones' nodes; patchBody puts them into the body around the kept ones.

/** What a body's last render left for the next reload to plan from. */
export interface BlockHistory {
  /** Blocks rendered under another key (another file, scheme, folders) are never kept. */
  readonly reuseKey: string;
  readonly groups: readonly Group[];
  /** The document's link definitions, as the engine read them. */
  readonly references: string;
  /** The body's block structure, from which the next text's is parsed where it changed. */
  readonly structure: BlockStructure;
}

/** The history of a body's blocks, with the group each of its top-level nodes came from. */
export interface RenderedBlocks extends BlockHistory {
  readonly owner: WeakMap<Node, Group>;
}

// Past this many groups added and removed, the edit is not searched for: a
// rewrite that large is rendered whole.
const MAX_GROUP_EDITS = 2000;

/** The history a first render from `plan` leaves, before any node is known (null: nothing is kept from it). */
export function historyOf(plan: WholePlan, reuseKey: string | null): BlockHistory | null {
  if (reuseKey === null || !plan.reusable) return null;
  return { reuseKey, groups: plan.groups, references: plan.references, structure: plan.structure };
}

/**
 * What the body keeps of a first render from `plan` once all of its nodes
 * are in, so the next render under the same `reuseKey` can keep them (null:
 * nothing is remembered, nor is anything kept from before).
 */
export function recordWhole(
  plan: WholePlan,
  reuseKey: string | null,
  owner: ReadonlyArray<readonly [Node, Group]>,
): RenderedBlocks | null {
  const history = historyOf(plan, reuseKey);
  if (!history) return null;
  const map = new WeakMap<Node, Group>();
  for (const [node, group] of owner) map.set(node, group);
  return { ...history, owner: map };
}

/** A whole render's plan and its groups' HTML before sanitising. */
export interface WholeHtml {
  readonly plan: WholePlan;
  readonly parts: readonly string[];
}

/** Parses and renders the whole document, group by group, to unsanitised HTML. */
export function wholeHtml(content: string): WholeHtml {
  const plan = planWhole(content);
  return { plan, parts: plan.groups.map((_, index) => plan.html(index)) };
}

/**
 * Sanitises a whole render into a fragment for the body, with what the body
 * keeps of it for the next render under the same `reuseKey` (null: nothing).
 */
export function sanitiseWhole(
  { plan, parts }: WholeHtml,
  reuseKey: string | null,
): { fragment: DocumentFragment; blocks: RenderedBlocks | null } {
  const sanitised = sanitiseParts(plan, parts, 0);
  if (sanitised)
    return { fragment: sanitised.fragment, blocks: recordWhole(plan, reuseKey, sanitised.owner) };
  // A marker the parser moved may have left a trace (a formatting element
  // rebuilt around it): the document is parsed again without any.
  return { fragment: sanitiseToFragment(parts.join("")), blocks: null };
}

/** One group of the new text as a reload plans it: its nodes kept from before, or made anew. */
export type PlannedGroup =
  | {
      readonly kind: "kept";
      readonly group: Group;
      /** The group of the last render whose nodes it keeps. */
      readonly old: Group;
      /** The edit removed it in one place and added it in another: its nodes move. */
      readonly moved: boolean;
    }
  | {
      readonly kind: "new";
      readonly group: Group;
      /** Its HTML before sanitising. */
      readonly render: () => string;
    };

/** A reload, planned from the sources alone. */
export interface ReusePlan {
  readonly groups: readonly PlannedGroup[];
  readonly history: BlockHistory;
}

/**
 * Plans the reload of a body that shows the blocks of `before` to `content`:
 * which groups keep their nodes and which are made anew. Null when nothing
 * can be kept this way (another key, footnotes, an edit too large to search).
 * Touches no page: the plan is made from the sources and the engine's parse.
 */
export function planReuse(before: BlockHistory, content: string, reuseKey: string): ReusePlan | null {
  if (before.reuseKey !== reuseKey) return null;
  const { fm, body: source, bodyLine } = splitFrontMatter(content);
  const text = normalizeSource(source);
  if (FOOTNOTE_SYNTAX.test(text)) return null;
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
  const keys: string[] = plans.map((plan) => sliceLines(text, starts, plan.start, plan.end));
  const frontKey = fm === null ? null : `${FRONT_MATTER_KEY}${bodyLine}\u0000${fm}`;
  if (frontKey !== null) keys.unshift(frontKey);
  const match = matchGroups(before.groups, keys);
  if (!match) return null;

  const definitionsChanged = referencesJson !== before.references;
  const given: Record<string, boolean> = {};
  const planned: PlannedGroup[] = [];
  const keep = (at: number, start: number, end: number, last: boolean): PlannedGroup | null => {
    const key = keys[at] as string;
    const stays = match.inPlace.get(at);
    const old = stays ?? match.movable.get(key)?.[0];
    if (!old) return null;
    if (old.last && !last) return null;
    if (definitionsChanged && key.includes("[")) return null;
    if (old.pinned && old.start !== start) return null;
    if (!headingsFit(old.headings, given)) return null;
    if (!stays) match.movable.get(key)?.shift();
    return { kind: "kept", group: { ...old, start, end, last }, old, moved: !stays };
  };

  if (fm !== null && frontKey !== null) {
    const last = plans.length === 0;
    const group = { key: frontKey, start: 0, end: bodyLine, pinned: false, headings: [], last };
    planned.push(
      keep(0, 0, bodyLine, last) ?? { kind: "new", group, render: () => frontMatterDetails(fm, bodyLine) },
    );
  }
  for (const [index, plan] of plans.entries()) {
    const at = frontKey === null ? index : index + 1;
    const key = keys[at] as string;
    const start = plan.start + bodyLine;
    const end = plan.end + bodyLine;
    const last = index === plans.length - 1;
    const kept = keep(at, start, end, last);
    if (kept) {
      planned.push(kept);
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
    const pinned = WRITES_SOURCE_LINES.test(key);
    const group = { key, start, end, pinned, headings, last };
    planned.push({ kind: "new", group, render: () => renderTokens(tokens, env) });
  }
  return {
    groups: planned,
    history: { reuseKey, groups: planned.map(({ group }) => group), references: referencesJson, structure },
  };
}

/**
 * The groups kept in place are those the shortest edit from the old sources
 * to the new leaves alone; a group the edit removes in one place and adds in
 * another moved, and its nodes are moved with it.
 */
function matchGroups(
  groups: readonly Group[],
  keys: readonly string[],
): { inPlace: Map<number, Group>; movable: Map<string, Group[]> } | null {
  const hunks = diffSequences(
    groups.map((group) => group.key),
    keys,
    MAX_GROUP_EDITS,
  );
  if (!hunks) return null;
  const inPlace = new Map<number, Group>();
  const movable = new Map<string, Group[]>();
  let oldAt = 0;
  let newAt = 0;
  for (const hunk of [...hunks, { oldStart: groups.length, oldEnd: 0, newStart: keys.length, newEnd: 0 }]) {
    for (; oldAt < hunk.oldStart; oldAt += 1, newAt += 1) inPlace.set(newAt, groups[oldAt] as Group);
    for (let at = hunk.oldStart; at < hunk.oldEnd; at += 1) {
      const group = groups[at] as Group;
      movable.set(group.key, [...(movable.get(group.key) ?? []), group]);
    }
    oldAt = hunk.oldEnd;
    newAt = hunk.newEnd;
  }
  return { inPlace, movable };
}

/**
 * The sanitised nodes of the plan's new groups, in its order; null when the
 * parser does not end one of them with nothing open (the body is then
 * rendered whole).
 */
export function renderNewGroups(plan: ReusePlan): DocumentFragment[] | null {
  const nonce = newNonce();
  const made: DocumentFragment[] = [];
  for (const planned of plan.groups) {
    if (planned.kind !== "new") continue;
    const fragment = groupFragment(planned.render(), planned.group.last ? null : nonce);
    if (!fragment) return null;
    made.push(fragment);
  }
  return made;
}

/**
 * Brings the body from the blocks of `before` to those of the plan: the kept
 * nodes stay (or move), renumbered where their lines moved; the `made` nodes
 * of the new groups go in between. Gives what the body now shows.
 */
export function patchBody(
  body: HTMLElement,
  before: RenderedBlocks,
  plan: ReusePlan,
  made: readonly DocumentFragment[],
): RenderedBlocks {
  const current = liveNodes(body, before);
  const owner = new WeakMap<Node, Group>();
  const kept = new Set<Node>();
  const moved = new Set<Node>();
  const wanted: Array<readonly Node[] | DocumentFragment> = [];
  let next = 0;
  for (const planned of plan.groups) {
    if (planned.kind === "new") {
      const fragment = made[next++] as DocumentFragment;
      for (const node of fragment.childNodes) owner.set(node, planned.group);
      wanted.push(fragment);
      continue;
    }
    const nodes = current.get(planned.old) ?? [];
    if (planned.group.start !== planned.old.start) shiftLines(nodes, planned.group.start - planned.old.start);
    for (const node of nodes) {
      owner.set(node, planned.group);
      kept.add(node);
      if (planned.moved) moved.add(node);
    }
    wanted.push(nodes);
  }
  for (const node of Array.from(body.childNodes)) if (!kept.has(node)) node.remove();
  // The kept nodes that stay are in order: the walk passes them, puts new
  // nodes and moved ones in before the next, and steps over moved ones still
  // at their old place.
  let cursor = body.firstChild;
  const settle = () => {
    while (cursor && moved.has(cursor)) cursor = cursor.nextSibling;
  };
  for (const nodes of wanted) {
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
  return { ...plan.history, owner };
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
