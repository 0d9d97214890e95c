import { describe, expect, it } from "vitest";
import { plainTextParts } from "./plainText";

describe("plainTextParts", () => {
  it.each([
    ["empty", "", [""]],
    ["shorter than a part", "short", ["short"]],
    ["exactly one part", "0123456789", ["0123456789"]],
    ["cut at the last break before the limit", "aaaa\nbbbb\ncccc", ["aaaa\nbbbb", "cccc"]],
    ["a break right at the limit", "0123456789\nabc", ["0123456789", "abc"]],
    [
      "a line longer than a part is cut at the limit",
      "x".repeat(25),
      ["x".repeat(10), "x".repeat(10), "xxxxx"],
    ],
    ["never between the halves of a pair", `${"a".repeat(9)}😀b`, ["a".repeat(9), "😀b"]],
    ["blank lines survive", "a\n\n\n\n\n\n\n\n\n\nb", ["a\n\n\n\n\n\n\n\n\n", "b"]],
  ])("%s", (_, text, parts) => {
    expect(plainTextParts(text, 10)).toEqual(parts);
  });

  // The parts hold the whole text: each break a part ended on is the only character left out.
  it("loses nothing from a long mixed text", () => {
    const line = (i: number) => (i % 7 === 0 ? "y".repeat(50) : `line ${i} ü 😀`);
    const text = Array.from({ length: 400 }, (_, i) => line(i)).join("\n");
    const parts = plainTextParts(text, 64);
    expect(parts.every((part) => part.length <= 64)).toBe(true);
    let at = 0;
    for (const part of parts) {
      expect(text.startsWith(part, at)).toBe(true);
      at += part.length;
      if (text[at] === "\n") at += 1;
    }
    expect(at).toBe(text.length);
  });
});
