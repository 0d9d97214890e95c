/** One file name found in a text: its start offset and the name as written. */
export interface FileNameMatch {
  readonly index: number;
  readonly text: string;
}

const PATH_RUN = /[\w./-]+/g;
const WORD = /\w/;
const SUFFIXES = [".md", ".markdown"];

/**
 * Finds Markdown file names in running text: an optional "./" or "../", then
 * name segments of ASCII letters, digits, "_", "." and "-" joined by single
 * slashes, ending in ".md" or ".markdown" (any case) at a word boundary.
 * Matches are leftmost-longest and do not overlap, exactly as a global
 * regular expression of that shape reports them.
 *
 * The regular expression itself backtracks quadratically over long runs of
 * name characters (a base64 blob, a minified line), which would freeze the
 * page on large documents; this scan is linear.
 */
export function* scanFileNames(text: string): Generator<FileNameMatch> {
  for (const run of text.matchAll(PATH_RUN)) {
    for (const [start, end] of scanRun(run[0])) {
      yield { index: run.index + start, text: run[0].slice(start, end) };
    }
  }
}

// Matches inside one maximal run of name characters. The character after the
// run is never a word character, so a name ending there ends at a boundary.
function* scanRun(run: string): Generator<[number, number]> {
  let cursor = 0;
  while (cursor < run.length) {
    // A name never holds "//": cut the run between such slashes.
    const pair = run.indexOf("//", cursor);
    const stretchEnd = pair < 0 ? run.length : pair + 1;
    let start = cursor;
    while (start < stretchEnd && run[start] === "/") start += 1;
    const end = lastNameEnd(run, start, stretchEnd);
    if (end < 0) {
      cursor = stretchEnd;
      continue;
    }
    yield [start, end];
    cursor = end;
  }
}

// The furthest offset in (start, limit] at which a name begun at `start` can end, or -1.
function lastNameEnd(run: string, start: number, limit: number): number {
  for (let end = limit; end > start; end -= 1) {
    if (end < run.length && WORD.test(run[end] ?? "")) continue;
    for (const suffix of SUFFIXES) {
      const dot = end - suffix.length;
      // The last segment needs a character of its own before the suffix.
      if (dot - 1 < start || run[dot - 1] === "/") continue;
      if (run.slice(dot, end).toLowerCase() === suffix) return end;
    }
  }
  return -1;
}
