import type { Token } from "markdown-it";
import { parseBlocks } from "../markdown/pipeline";
import { TAG_START } from "./rawHtmlScan";
import type { RenderEnv } from "../markdown/sourceLines";

/** A top-level block of the body: its tokens and its 0-based lines within the body text. */
export interface TopBlock {
  /** Its tokens in the parse it came from; meaningless in a block list carried over from an earlier text. */
  readonly from: number;
  readonly to: number;
  readonly start: number;
  readonly end: number;
  /** "code": fenced or indented code, never raw HTML; "html": holds an HTML block. */
  readonly kind: "code" | "html" | "markdown";
}

/** The top-level blocks of a token list; a block without lines (the footnotes) stands at `lineCount`. */
export function topLevelBlocks(tokens: readonly Token[], lineCount: number): TopBlock[] {
  const blocks: TopBlock[] = [];
  for (let from = 0; from < tokens.length;) {
    const first = tokens[from] as Token;
    let to = from + 1;
    // Link definitions render nothing; the whole parse drops their tokens.
    if (first.type === "reference_definition") {
      from = to;
      continue;
    }
    let html = first.type === "html_block";
    if (first.nesting === 1) {
      for (let depth = 1; to < tokens.length && depth > 0; to += 1) {
        const token = tokens[to] as Token;
        depth += token.nesting;
        if (token.type === "html_block") html = true;
      }
    }
    const map = first.map;
    const code = first.type === "fence" || first.type === "code_block";
    blocks.push({
      from,
      to,
      start: map ? map[0] : lineCount,
      end: map ? map[1] : lineCount,
      kind: code ? "code" : html ? "html" : "markdown",
    });
    from = to;
  }
  return blocks;
}

/**
 * Whether a block's source may hold raw HTML (as `mayHoldHtml` tells), from
 * one search of the whole text rather than one per block.
 */
export function htmlByLine(text: string, starts: readonly number[]): (block: TopBlock) => boolean {
  const lines: number[] = [];
  for (const match of text.matchAll(new RegExp(TAG_START.source, "g"))) {
    const line = lineOf(starts, match.index);
    if (lines[lines.length - 1] !== line) lines.push(line);
  }
  return (block) => {
    let low = 0;
    let high = lines.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if ((lines[mid] as number) < block.start) low = mid + 1;
      else high = mid;
    }
    return low < lines.length && (lines[low] as number) < block.end;
  };
}

/** A body's block structure as the engine parsed it, kept to parse the next version of the body in part. */
export interface BlockStructure {
  /** The body text (normalised) and its line starts. */
  readonly text: string;
  readonly starts: readonly number[];
  readonly blocks: readonly TopBlock[];
  /** The link definitions of the whole body. */
  readonly references: NonNullable<RenderEnv["references"]>;
}

/** The block structure of a body of Markdown (already normalised), parsed whole. */
export function parseStructure(text: string, starts: readonly number[]): BlockStructure {
  const env: RenderEnv = {};
  const blocks = topLevelBlocks(parseBlocks(text, env), starts.length);
  return { text, starts, blocks, references: env.references ?? {} };
}

// Every link definition has its label's closing bracket right before a colon.
const DEFINITION = "]:";
// Past this many characters a stretch is compared in slices, not one by one.
const STRIDE = 1024;

/**
 * The block structure of `text`, a new version of the body `before` shows,
 * parsed again only where the two differ; or null when that cannot be done
 * safely, and the caller parses the whole text.
 *
 * The engine starts every top-level block afresh: what it makes of the lines
 * from such a start on depends on those lines alone. The stretch parsed again
 * starts at an old block that begins after a blank line on a line the edit
 * left alone, so the blocks before it end where they ended. It ends with the
 * first old block after the edit that follows a blank line the edit left
 * alone: that block is parsed with the stretch, and must come out of it
 * starting on the same line, as the same kind, over as many lines; from there
 * on the new text is the old one, parsed afresh from the same start. The
 * blocks on both sides are carried over, those after with their lines moved.
 * An edit that touches a link definition (or might) is not done in part: the
 * definitions of the whole body are those the old parse found.
 */
export function reparseStructure(
  before: BlockStructure,
  text: string,
  starts: readonly number[],
): BlockStructure | null {
  const old = before.text;
  const limit = Math.min(old.length, text.length);
  const prefix = commonPrefix(old, text, limit);
  const suffix = commonSuffix(old, text, limit - prefix);
  // The first line the edit touched; the new lines from `tail` on, and the
  // old ones from `tail - delta`, are the same text.
  const first = lineOf(starts, prefix);
  let tail = lineOf(starts, text.length - suffix) + 1;
  if (tail > starts.length) tail = starts.length;
  const delta = starts.length - before.starts.length;
  const oldTail = tail - delta;
  if (oldTail < first) return null;

  const blocks = before.blocks;
  // The last old block that starts on an untouched line after a blank one (or at the top).
  let head = -1;
  let from = 0;
  for (let i = blocks.length - 1; i >= 0; i -= 1) {
    const block = blocks[i] as TopBlock;
    if (block.start >= first) continue;
    if (block.start === 0 || isBlank(old, before.starts, block.start - 1)) {
      head = i;
      from = block.start;
      break;
    }
  }
  // The first old block past the edit, after an untouched blank line: the one parsed to confirm the join.
  let join = -1;
  for (let i = head + 1; i < blocks.length; i += 1) {
    const block = blocks[i] as TopBlock;
    if (block.start - 1 < oldTail || block.end <= block.start) continue;
    if (isBlank(old, before.starts, block.start - 1)) {
      join = i;
      break;
    }
    // Lines of no block before a block that does not follow a blank line: look further.
  }
  const joinBlock = join >= 0 ? (blocks[join] as TopBlock) : null;
  const oldUntil = joinBlock ? joinBlock.start : before.starts.length;
  const newUntil = joinBlock ? joinBlock.start + delta : starts.length;
  if (sliceLines(old, before.starts, from, oldUntil).includes(DEFINITION)) return null;
  if (sliceLines(text, starts, from, newUntil).includes(DEFINITION)) return null;

  const parseUntil = joinBlock ? joinBlock.end + delta : starts.length;
  const env: RenderEnv = {};
  const part = topLevelBlocks(
    parseBlocks(sliceLines(text, starts, from, parseUntil), env),
    parseUntil - from,
  );
  if (env.references && Object.keys(env.references).length > 0) return null;
  const middle: TopBlock[] = [];
  for (const block of part) {
    const moved = { ...block, start: block.start + from, end: block.end + from };
    if (joinBlock && moved.start >= newUntil) {
      // The join block, parsed afresh where it was; nothing may overlap it.
      if (moved.start !== newUntil || moved.end !== parseUntil || block.kind !== joinBlock.kind) return null;
      break;
    }
    if (joinBlock && moved.end > newUntil) return null;
    middle.push(moved);
  }
  if (joinBlock && middle.length === part.length) return null;
  const after = joinBlock
    ? blocks.slice(join).map((block) => ({ ...block, start: block.start + delta, end: block.end + delta }))
    : [];
  const kept = head >= 0 ? blocks.slice(0, head) : [];
  return { text, starts, blocks: [...kept, ...middle, ...after], references: before.references };
}

function sliceLines(text: string, starts: readonly number[], start: number, end: number): string {
  return text.slice(starts[start] ?? text.length, starts[end] ?? text.length);
}

function isBlank(text: string, starts: readonly number[], line: number): boolean {
  const from = starts[line];
  if (from === undefined) return false;
  const to = starts[line + 1] ?? text.length + 1;
  for (let at = from; at < to - 1; at += 1) {
    const code = text.charCodeAt(at);
    if (code !== 32 && code !== 9) return false;
  }
  return true;
}

/** The line holding offset `at` (the last line for the end of the text). */
function lineOf(starts: readonly number[], at: number): number {
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if ((starts[mid] as number) <= at) low = mid;
    else high = mid - 1;
  }
  return low;
}

function commonPrefix(a: string, b: string, limit: number): number {
  let at = 0;
  while (at + STRIDE <= limit && a.slice(at, at + STRIDE) === b.slice(at, at + STRIDE)) at += STRIDE;
  while (at < limit && a.charCodeAt(at) === b.charCodeAt(at)) at += 1;
  return at;
}

function commonSuffix(a: string, b: string, limit: number): number {
  let n = 0;
  while (
    n + STRIDE <= limit &&
    a.slice(a.length - n - STRIDE, a.length - n) === b.slice(b.length - n - STRIDE, b.length - n)
  )
    n += STRIDE;
  while (n < limit && a.charCodeAt(a.length - 1 - n) === b.charCodeAt(b.length - 1 - n)) n += 1;
  return n;
}
