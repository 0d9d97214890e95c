import { describe, expect, it } from "vitest";
import { scanFileNames } from "./fileNameScan";

// The shape the scan must agree with, as a regular expression.
const REFERENCE = /(?:\.\.?\/)?[\w.-]+(?:\/[\w.-]+)*\.(?:md|markdown)\b/gi;

function reference(text: string): Array<[number, string]> {
  return Array.from(text.matchAll(REFERENCE), (m) => [m.index, m[0]]);
}

function scanned(text: string): Array<[number, string]> {
  return Array.from(scanFileNames(text), (m) => [m.index, m.text]);
}

// A small deterministic generator, so a failure is reproducible from its seed.
function* texts(seed: number, count: number): Generator<string> {
  const alphabet = [
    "a",
    "m",
    "d",
    "M",
    "D",
    ".",
    ".",
    "/",
    "/",
    "-",
    "_",
    " ",
    "k",
    "markdown",
    ".md",
    "é",
    "1",
  ];
  let state = seed;
  const next = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state;
  };
  for (let i = 0; i < count; i += 1) {
    let text = "";
    const length = next() % 14;
    for (let j = 0; j < length; j += 1) text += alphabet[next() % alphabet.length];
    yield text;
  }
}

describe("scanFileNames", () => {
  it.each([
    "see ../notes/plan.md today",
    "a.md.md and x.md/y and a//b.md and /abs/c.MD",
    "plan.mdx, plan.md5, plan.md_, plan.md-x, dir/.md, ./.md, x.markdown.",
    "README.md\tCHANGELOG.Markdown\nfoo/bar-baz_1.2/qux.md",
  ])("agrees with the reference on %j", (text) => {
    expect(scanned(text)).toEqual(reference(text));
  });

  it("agrees with the reference on thousands of generated texts", () => {
    const mismatches: string[] = [];
    for (const text of texts(7, 20000)) {
      if (JSON.stringify(scanned(text)) !== JSON.stringify(reference(text))) mismatches.push(text);
    }
    expect(mismatches.slice(0, 5)).toEqual([]);
  });

  it("finds a name at the end of a long run of name characters", () => {
    const text = `${"x".repeat(300_000)}/y.md`;
    expect(scanned(text)).toEqual([[0, text]]);
    expect(scanned("x".repeat(300_000))).toEqual([]);
  });
});
