import { diffBlocks, type BlockChange, type BlockSpan } from "./blockDiff";
import { readSourceLine, SOURCE_LINE, SOURCE_LINE_END } from "../markdown/sourceLines";
import { diffWords, type WordDiff } from "./wordDiff";
import { markBlockWords } from "./wordMarks";
import {
  CHANGE_ATTRIBUTE,
  REMOVED_CLASS,
  WORD_CHANGE_CLASS,
  type ChangeLabels,
  type ChangeMarkSet,
} from "./markSet";

/** A changed block's words as compared, kept so they can be marked again. */
export interface WordMarks {
  readonly element: HTMLElement;
  readonly diff: WordDiff;
}

/** A block the comparison works on, with the element that shows it. */
interface Unit {
  readonly element: HTMLElement;
  readonly span: BlockSpan;
}

// Blocks whose words are compared when they changed: running text, where a
// changed word is hard to spot. Tables, code and diagrams show the bar alone.
const WORDY = new Set(["P", "LI", "H1", "H2", "H3", "H4", "H5", "H6"]);

/**
 * The blocks a change is told about: the top-level blocks of the body, except
 * that a top-level list counts item by item, so an edit to one item of a long
 * list marks that item and not the whole list. A fenced block carries its
 * lines on its `code`; the mark goes on the `pre` around it.
 */
export function collectUnits(body: HTMLElement): Unit[] {
  const units: Unit[] = [];
  for (const child of body.children) {
    if (!(child instanceof HTMLElement)) continue;
    if (child.tagName === "UL" || child.tagName === "OL") {
      for (const item of child.children) if (item instanceof HTMLElement) pushUnit(units, item, item);
      continue;
    }
    const source = child.hasAttribute(SOURCE_LINE) ? child : sourcedCode(child);
    if (source) pushUnit(units, child, source);
  }
  return units;
}

// A fence's lines sit on the `code` inside its `pre`; a walk of the children
// is cheaper than a selector on every one of thousands of blocks.
function sourcedCode(block: Element): Element | null {
  for (const child of block.children)
    if (child.tagName === "CODE" && child.hasAttribute(SOURCE_LINE)) return child;
  return null;
}

function pushUnit(units: Unit[], element: HTMLElement, source: Element): void {
  const start = readSourceLine(source, SOURCE_LINE);
  const end = readSourceLine(source, SOURCE_LINE_END);
  if (start === null || end === null || end <= start) return;
  // Spans go forward and never overlap; a block that would break that is left unmarked.
  const last = units.at(-1);
  if (last && start < last.span.end) return;
  units.push({ element, span: { start, end } });
}

/**
 * Marks what changed between `oldText` and the document the body shows now
 * (rendered from `newText`): added and changed blocks carry `data-change`,
 * a removal is a wedge element before the block that followed it, and in a
 * changed paragraph, heading or list item the new words are wrapped in `ins`
 * and the place of removed ones holds an empty `del`. Every mark is drawn
 * outside the flow, so marking never moves the page.
 */
export function markChanges(
  marks: ChangeMarkSet,
  body: HTMLElement,
  oldText: string,
  newText: string,
  labels: ChangeLabels,
): WordMarks[] {
  const words: WordMarks[] = [];
  const units = collectUnits(body);
  const diff = diffBlocks(
    oldText,
    newText,
    units.map((unit) => unit.span),
  );
  for (const [index, change] of diff.changed) {
    const unit = units[index] as Unit;
    markBlock(marks, unit.element, change, labels);
    const old = diff.oldSource.get(index);
    if (change === "changed" && old !== undefined && WORDY.has(unit.element.tagName)) {
      const source = sourceOf(newText, unit.span);
      // Formulas are typeset from their text after the render; marks inside would split it.
      if (source.includes("$")) continue;
      const changedWords = diffWords(old, source);
      if (changedWords) words.push({ element: unit.element, diff: changedWords });
    }
  }
  for (const index of diff.removedBefore) placeWedge(marks, body, units, index, labels);
  for (const { element, diff: changedWords } of words) markBlockWords(marks, element, changedWords, labels);
  return words;
}

/** Marks the new and removed words of changed blocks (again, after a search lifted them). */
export function markWords(marks: ChangeMarkSet, words: readonly WordMarks[], labels: ChangeLabels): void {
  for (const { element, diff } of words)
    if (element.isConnected) markBlockWords(marks, element, diff, labels);
}

function markBlock(
  marks: ChangeMarkSet,
  element: HTMLElement,
  change: BlockChange,
  labels: ChangeLabels,
): void {
  marks.adopt(element);
  element.setAttribute(CHANGE_ATTRIBUTE, change);
  element.setAttribute("aria-description", change === "added" ? labels.added : labels.changed);
}

function sourceOf(text: string, span: BlockSpan): string {
  let from = 0;
  for (let line = 0; line < span.start && from >= 0; line += 1) from = text.indexOf("\n", from) + 1 || -1;
  if (from < 0) return "";
  let to = from;
  for (let line = span.start; line < span.end && to >= 0; line += 1) to = text.indexOf("\n", to) + 1 || -1;
  return text.slice(from, to < 0 ? text.length : to).replace(/\s+$/, "");
}

// A removal at the top of a list sits before the list, one at its end after
// it, and one between two items inside the later item, so the list's rules
// still see its items side by side. Every other wedge is a block of the body
// beside its neighbours; the body's rules that look at its first and last
// blocks are kept true by a class instead. (Rules that look past a wedge to
// its neighbour make every insertion among thousands of blocks restyle them.)
function placeWedge(
  marks: ChangeMarkSet,
  body: HTMLElement,
  units: readonly Unit[],
  index: number,
  labels: ChangeLabels,
): void {
  const wedge = body.ownerDocument.createElement("div");
  marks.adopt(wedge);
  wedge.className = REMOVED_CLASS;
  wedge.setAttribute(CHANGE_ATTRIBUTE, "removed");
  wedge.setAttribute("role", "img");
  wedge.setAttribute("aria-label", labels.removed);
  const next = units[index]?.element;
  if (next) {
    const item = next.tagName === "LI";
    if (item && next !== next.parentElement?.firstElementChild) {
      next.prepend(wedge);
      return;
    }
    const anchor = item ? (next.parentElement ?? next) : next;
    // The block after a wedge at the top stays the first one as the page's rules see it.
    if (anchor.parentElement === body && anchor === body.firstElementChild)
      keepPlace(marks, anchor, FIRST_CLASS);
    anchor.before(wedge);
    return;
  }
  const last = units.at(-1)?.element;
  if (!last) {
    body.append(wedge);
    return;
  }
  const list =
    last.tagName === "LI" && last === last.parentElement?.lastElementChild ? last.parentElement : null;
  const anchor = list ?? last;
  // The block before a wedge at the end stays the last one as the page's rules see it.
  if (anchor.parentElement === body && anchor === body.lastElementChild) keepPlace(marks, anchor, LAST_CLASS);
  anchor.after(wedge);
}

function keepPlace(marks: ChangeMarkSet, block: Element, place: string): void {
  block.classList.add(place);
  marks.placed.add(block);
}

const FIRST_CLASS = "lumvar-change-first";
const LAST_CLASS = "lumvar-change-last";

/** Takes every change mark out of the body, leaving the document as rendered. */
export function clearChanges(marks: ChangeMarkSet, body: HTMLElement): void {
  for (const block of marks.placed) {
    if (block.parentElement !== body) continue;
    const place = [FIRST_CLASS, LAST_CLASS].filter((name) => block.classList.contains(name));
    if (place.length === 0) continue;
    block.classList.remove(...place);
    if (block.classList.length === 0) block.removeAttribute("class");
    if (!marks.own.has(block)) marks.placed.delete(block);
  }
  for (const mark of changeMarks(marks, body)) {
    if (mark.classList.contains(REMOVED_CLASS)) {
      mark.remove();
      continue;
    }
    mark.removeAttribute(CHANGE_ATTRIBUTE);
    mark.removeAttribute("aria-description");
    mark.classList.remove(CURRENT_CLASS);
    marks.own.delete(mark);
    marks.placed.delete(mark);
  }
  liftWordMarks(marks, body);
}

/**
 * Takes the word marks out and joins the text they split, so that a search
 * sees each paragraph's text whole; the block marks stay.
 */
export function liftWordMarks(marks: ChangeMarkSet, body: HTMLElement): void {
  const parents = new Set<Node>();
  for (const mark of marks.within(body, (element) => element.classList.contains(WORD_CHANGE_CLASS))) {
    const parent = mark.parentNode;
    if (!parent) continue;
    parents.add(parent);
    marks.placed.delete(mark);
    mark.replaceWith(...mark.childNodes);
  }
  for (const parent of parents) parent.normalize();
}

/** The change marks in document order: what next and previous step through. */
export function changeMarks(marks: ChangeMarkSet, body: HTMLElement): HTMLElement[] {
  return marks.within(body, (element) => element.hasAttribute(CHANGE_ATTRIBUTE)) as HTMLElement[];
}

/** The mark a step landed on. */
export const CURRENT_CLASS = "lumvar-change-current";
