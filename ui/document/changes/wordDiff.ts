import { diffSequences } from "./sequenceDiff";

/** One word, or one mark of punctuation, and where it stands in its text. */
export interface WordToken {
  readonly text: string;
  readonly start: number;
  readonly end: number;
}

/** What an edit did to the words of a block. */
export interface WordDiff {
  /** The new text's words in order. */
  readonly tokens: readonly WordToken[];
  /** Per new word, whether the edit brought it. */
  readonly inserted: readonly boolean[];
  /** Words that went, by the index of the new word they stood before (the word count: at the end). */
  readonly removedBefore: ReadonlyMap<number, string>;
}

/**
 * Past this many words on both sides together a block is not compared word by
 * word: the bar says enough for a block that long, and the comparison's cost
 * grows with length times edits. The render benchmark measures the cost at
 * this size.
 */
export const MAX_WORD_DIFF_TOKENS = 3000;

/** Past this share of new or removed words the block was rewritten, and words marked one by one would only be noise. */
const MAX_CHANGED_SHARE = 0.6;

// Han, kana and the like are written without spaces, so each character is a word of its own.
const SPACELESS = String.raw`\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}`;
const TOKEN = new RegExp(
  String.raw`[${SPACELESS}]|(?:(?![${SPACELESS}])[\p{L}\p{N}\p{M}_])+|[^\s\p{L}\p{N}\p{M}_]`,
  "gu",
);

/** The words and punctuation of a text, white space left out. */
export function tokenize(text: string): WordToken[] {
  const tokens: WordToken[] = [];
  for (const match of text.matchAll(TOKEN)) {
    const start = match.index;
    tokens.push({ text: match[0], start, end: start + match[0].length });
  }
  return tokens;
}

/**
 * The words an edit brought into a block and the words it took out, or null
 * when the block is too long to compare (MAX_WORD_DIFF_TOKENS) or so changed
 * that marking words would not help. White space is never a change.
 */
export function diffWords(oldText: string, newText: string): WordDiff | null {
  const before = tokenize(oldText);
  const after = tokenize(newText);
  if (before.length + after.length > MAX_WORD_DIFF_TOKENS) return null;
  const oldIds = before.map((token) => token.text);
  const newIds = after.map((token) => token.text);
  const edits = Math.ceil(MAX_CHANGED_SHARE * (before.length + after.length));
  const hunks = diffSequences(oldIds, newIds, edits);
  if (!hunks) return null;
  const inserted = after.map(() => false);
  const removedBefore = new Map<number, string>();
  let added = 0;
  let removed = 0;
  for (const hunk of hunks) {
    for (let i = hunk.newStart; i < hunk.newEnd; i += 1) inserted[i] = true;
    added += hunk.newEnd - hunk.newStart;
    removed += hunk.oldEnd - hunk.oldStart;
    if (hunk.oldEnd > hunk.oldStart) {
      const first = before[hunk.oldStart] as WordToken;
      const last = before[hunk.oldEnd - 1] as WordToken;
      // The gone words stand where their replacement begins, as a reader would strike them out.
      removedBefore.set(hunk.newStart, oldText.slice(first.start, last.end));
    }
  }
  if (
    added > MAX_CHANGED_SHARE * Math.max(after.length, 1) ||
    removed > MAX_CHANGED_SHARE * Math.max(before.length, 1)
  )
    return null;
  return { tokens: after, inserted, removedBefore };
}
