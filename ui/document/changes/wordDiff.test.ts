import { describe, expect, it } from "vitest";
import { diffWords, MAX_WORD_DIFF_TOKENS, tokenize } from "./wordDiff";

// The diff as a reader would read it: new words in [+ ], removed ones in [- ].
function shown(oldText: string, newText: string): string | null {
  const diff = diffWords(oldText, newText);
  if (!diff) return null;
  const parts: string[] = [];
  diff.tokens.forEach((token, i) => {
    const removed = diff.removedBefore.get(i);
    if (removed !== undefined) parts.push(`[-${removed}]`);
    parts.push(diff.inserted[i] ? `[+${token.text}]` : token.text);
  });
  const atEnd = diff.removedBefore.get(diff.tokens.length);
  if (atEnd !== undefined) parts.push(`[-${atEnd}]`);
  return parts.join(" ");
}

describe("diffWords", () => {
  it.each<[string, string, string, string | null]>([
    [
      "a word replaced",
      "the quick brown fox jumps",
      "the quick red fox jumps",
      "the quick [-brown] [+red] fox jumps",
    ],
    ["a word added", "one two three four", "one two and three four", "one two [+and] three four"],
    [
      "words removed at the end",
      "keep these words and drop these",
      "keep these words and",
      "keep these words and [-drop these]",
    ],
    [
      "punctuation is a word of its own",
      "Done, mostly.",
      "Done, entirely.",
      "Done , [-mostly] [+entirely] .",
    ],
    ["white space alone is no change", "a  b\tc\nd", "a b c d", "a b c d"],
    [
      "Japanese compared character by character",
      "今日は晴れです",
      "今日は雨です",
      "今 日 は [-晴れ] [+雨] で す",
    ],
    ["a rewrite is not marked word by word", "alpha beta gamma delta", "one two three four", null],
  ])("%s", (_, oldText, newText, expected) => {
    expect(shown(oldText, newText)).toBe(expected);
  });

  it("refuses a block past its size limit", () => {
    const words = Array.from({ length: MAX_WORD_DIFF_TOKENS / 2 + 1 }, (_, i) => `w${i}`).join(" ");
    expect(diffWords(words, `${words} more`)).toBeNull();
    const fits = Array.from({ length: MAX_WORD_DIFF_TOKENS / 2 - 1 }, (_, i) => `w${i}`).join(" ");
    expect(diffWords(fits, `${fits.slice(0, -1)}x`)).not.toBeNull();
  });

  it("gives each word its place in the text", () => {
    expect(tokenize("a **bold** 日本")).toEqual([
      { text: "a", start: 0, end: 1 },
      { text: "*", start: 2, end: 3 },
      { text: "*", start: 3, end: 4 },
      { text: "bold", start: 4, end: 8 },
      { text: "*", start: 8, end: 9 },
      { text: "*", start: 9, end: 10 },
      { text: "日", start: 11, end: 12 },
      { text: "本", start: 12, end: 13 },
    ]);
  });
});
