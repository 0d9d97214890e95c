// Word marks inside a changed block: new words wrapped, removed ones named by an empty mark.
import type { ChangeLabels, ChangeMarkSet } from "./markSet";
import { tokenize, type WordDiff, type WordToken } from "./wordDiff";
import { WORD_CHANGE_CLASS } from "./markSet";

/** A text node's words, each with where it stands in the node. */
interface NodeWord extends WordToken {
  readonly node: Text;
}

/**
 * Finds the new words of the block's source in its rendered text. The
 * rendered text is the source without its markup (emphasis marks, link
 * targets, list markers), so each rendered word is looked for a little way
 * ahead in the source; one not found there (an entity, say) stays unmarked.
 */
export function markBlockWords(
  marks: ChangeMarkSet,
  element: HTMLElement,
  diff: WordDiff,
  labels: ChangeLabels,
): void {
  const shown = renderedWords(element);
  const fresh: number[] = [];
  // Removed words by the index of the shown word they stood before (shown.length: at the end).
  const gaps: [number, string][] = [];
  let next = 0;
  for (const [index, word] of shown.entries()) {
    const at = findAhead(diff.tokens, next, word.text);
    if (at < 0) continue;
    for (let k = next; k <= at; k += 1) {
      const removed = diff.removedBefore.get(k);
      if (removed !== undefined) gaps.push([index, removed]);
    }
    if (diff.inserted[at]) fresh.push(index);
    next = at + 1;
  }
  for (let k = next; k <= diff.tokens.length; k += 1) {
    const removed = diff.removedBefore.get(k);
    if (removed !== undefined) gaps.push([shown.length, removed]);
  }
  // From the end back: splitting a text node keeps its head in place, so the
  // offsets still to be used stay valid. At one word, the run is wrapped
  // before the removal is placed in front of it.
  const runs = runsOf(shown, fresh, new Set(gaps.map(([index]) => index)));
  let gap = gaps.length - 1;
  for (let run = runs.length - 1; run >= -1; run -= 1) {
    const from = run >= 0 ? (runs[run]?.[0] ?? 0) : -1;
    for (; gap >= 0 && (gaps[gap]?.[0] ?? 0) > from; gap -= 1) {
      const [index, text] = gaps[gap] as [number, string];
      insertRemoval(marks, element, shown, index, text, labels);
    }
    if (run >= 0) wrapRun(marks, shown, runs[run] as number[]);
    for (; gap >= 0 && (gaps[gap]?.[0] ?? 0) === from; gap -= 1) {
      const [index, text] = gaps[gap] as [number, string];
      insertRemoval(marks, element, shown, index, text, labels);
    }
  }
}

const LOOKAHEAD = 48;

function findAhead(tokens: readonly WordToken[], from: number, text: string): number {
  for (let k = from; k < tokens.length && k < from + LOOKAHEAD; k += 1)
    if (tokens[k]?.text === text) return k;
  return -1;
}

function renderedWords(element: HTMLElement): NodeWord[] {
  const words: NodeWord[] = [];
  const walker = element.ownerDocument.createTreeWalker(element, NodeFilter.SHOW_TEXT, {
    acceptNode: (node) =>
      node.parentElement?.closest("svg, button, .lumvar-copy-btn")
        ? NodeFilter.FILTER_REJECT
        : NodeFilter.FILTER_ACCEPT,
  });
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    for (const token of tokenize(node.data)) words.push({ ...token, node });
  }
  return words;
}

/**
 * Consecutive new words of one text node, with only white space and no
 * removal between them, as runs of shown indices.
 */
function runsOf(shown: readonly NodeWord[], fresh: readonly number[], gaps: ReadonlySet<number>): number[][] {
  const runs: number[][] = [];
  for (const index of fresh) {
    const run = runs.at(-1);
    const last = run?.at(-1);
    const previous = last === undefined ? undefined : shown[last];
    const word = shown[index] as NodeWord;
    const joins =
      run &&
      last === index - 1 &&
      !gaps.has(index) &&
      previous?.node === word.node &&
      /^\s*$/.test(word.node.data.slice(previous.end, word.start));
    if (joins) run.push(index);
    else runs.push([index]);
  }
  return runs;
}

function wrapRun(marks: ChangeMarkSet, shown: readonly NodeWord[], run: readonly number[]): void {
  const first = shown[run[0] ?? 0] as NodeWord;
  const last = shown[run.at(-1) ?? 0] as NodeWord;
  const range = first.node.ownerDocument.createRange();
  range.setStart(first.node, first.start);
  range.setEnd(last.node, last.end);
  const ins = first.node.ownerDocument.createElement("ins");
  marks.adopt(ins);
  ins.className = WORD_CHANGE_CLASS;
  range.surroundContents(ins);
}

// The removed words are not put back into the text, which would reflow it:
// an empty mark stands in their place and names them.
function insertRemoval(
  marks: ChangeMarkSet,
  element: HTMLElement,
  shown: readonly NodeWord[],
  index: number,
  text: string,
  labels: ChangeLabels,
): void {
  const before = shown[index];
  const last = shown.at(-1);
  const range = element.ownerDocument.createRange();
  if (before) range.setStart(before.node, before.start);
  else if (last) range.setStart(last.node, last.end);
  else return;
  range.collapse(true);
  const del = element.ownerDocument.createElement("del");
  marks.adopt(del);
  del.className = WORD_CHANGE_CLASS;
  del.title = `${labels.removed}: ${text}`;
  del.setAttribute("aria-label", del.title);
  range.insertNode(del);
}
