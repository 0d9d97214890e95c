/** A document's text split at its front matter. */
export interface FrontMatterSplit {
  /** The lines between the delimiters, or null when the text has none. */
  fm: string | null;
  body: string;
  /** The 0-based line of the file on which the body begins. */
  bodyLine: number;
}

// Anchored at the very first character; "$" is the end of the whole text.
const FRONT_MATTER = /^---[ \t]*\r?\n([\s\S]*?)\r?\n(?:---|\.\.\.)[ \t]*(?:\r?\n|$)/;

/** Splits off a leading front-matter block. Its content is never parsed: any syntax is shown as it stands. */
export function splitFrontMatter(text: string): FrontMatterSplit {
  const match = FRONT_MATTER.exec(text);
  if (!match) return { fm: null, body: text, bodyLine: 0 };
  const whole = match[0];
  return {
    fm: match[1] ?? "",
    body: text.slice(whole.length),
    bodyLine: countLineFeeds(whole),
  };
}

function countLineFeeds(text: string): number {
  let count = 0;
  for (let i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1)) count += 1;
  return count;
}
