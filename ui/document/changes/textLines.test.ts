import { describe, expect, it } from "vitest";
import { diffSequences } from "./sequenceDiff";
import { lineHunks, TextLines } from "./textLines";

describe("TextLines", () => {
  it("gives lines as compared and as written, whatever the line endings", () => {
    const lines = new TextLines("a  \r\nb\t\r\n\r\nlast\r");
    expect(lines.length).toBe(4);
    expect(lines.slice(0, 9)).toEqual(["a", "b", "", "last"]);
    expect(lines.at(-1)).toBe("");
    expect(lines.at(4)).toBe("");
    expect(lines.source(0, 4)).toBe("a  \nb\t\n\nlast");
    expect(lines.source(1, 2)).toBe("b\t");
    expect(lines.source(3, 3)).toBe("");
    expect(new TextLines("").slice(0, 1)).toEqual([""]);
    expect(new TextLines("x\n").slice(0, 2)).toEqual(["x", ""]);
  });
});

// Every old line outside the hunks pairs, in order, with an equal new line outside them.
function pairsUp(before: string, after: string, hunks: ReturnType<typeof lineHunks>) {
  const a = new TextLines(before);
  const b = new TextLines(after);
  const keptOld: string[] = [];
  const keptNew: string[] = [];
  let oldAt = 0;
  let newAt = 0;
  for (const hunk of [
    ...(hunks ?? []),
    { oldStart: a.length, oldEnd: a.length, newStart: b.length, newEnd: b.length },
  ]) {
    expect(hunk.oldStart - oldAt).toBe(hunk.newStart - newAt);
    keptOld.push(...a.slice(oldAt, hunk.oldStart));
    keptNew.push(...b.slice(newAt, hunk.newStart));
    oldAt = hunk.oldEnd;
    newAt = hunk.newEnd;
  }
  expect(keptNew).toEqual(keptOld);
}

describe("lineHunks", () => {
  const paragraphs = Array.from({ length: 60 }, (_, i) =>
    i % 7 === 3 ? `\`\`\`\ncode ${i}\n\n  more\n\`\`\`` : `Paragraph ${i % 11} line one.\nline two of ${i}`,
  );
  const document = paragraphs.join("\n\n") + "\n";

  it("finds a valid edit script as short as the line-by-line one for scattered edits", () => {
    let seed = 7;
    const random = (n: number) => {
      seed = (seed * 48271) % 2147483647;
      return seed % n;
    };
    for (let round = 0; round < 40; round += 1) {
      const lines = document.split("\n");
      for (let edit = 0; edit < 1 + random(6); edit += 1) {
        const at = random(lines.length);
        const kind = random(4);
        if (kind === 0) lines.splice(at, 1);
        else if (kind === 1) lines.splice(at, 0, `inserted ${round}`);
        else if (kind === 2) lines.splice(at, 0, "");
        else lines[at] = `${lines[at]} `; // trailing white space alone is no change
      }
      const after = lines.join("\n");
      const hunks = lineHunks(new TextLines(document), new TextLines(after), 1000);
      pairsUp(document, after, hunks);
      const whole = diffSequences(
        document.split("\n").map((l) => l.trimEnd()),
        lines.map((l) => l.trimEnd()),
        1000,
      );
      const size = (h: typeof hunks) =>
        (h ?? []).reduce((n, x) => n + x.oldEnd - x.oldStart + x.newEnd - x.newStart, 0);
      expect(size(hunks)).toBe(size(whole));
    }
  });

  it("gives up past the edit budget, as the line search does", () => {
    const rewritten = document.replace(/[aeiou]/g, "y");
    expect(lineHunks(new TextLines(document), new TextLines(rewritten), 10)).toBeNull();
    expect(lineHunks(new TextLines(document), new TextLines(document.replace(/\n/g, "\r\n")), 10)).toEqual(
      [],
    );
  });
});
