import { afterEach, describe, expect, it } from "vitest";
import { setLocale } from "../i18n/i18n";
import { matchCountText, matchRowText } from "./matchRows";

const labels = new Map([
  ["/w/a/docs", "docs (a)"],
  ["/w/b/docs", "docs (b)"],
]);

describe("filter result rows", () => {
  it.each([
    [
      "deep file, one root",
      { path: "/w/a/docs/x/y/z.md", rel: "x/y/z.md", root: "/w/a/docs" },
      1,
      "z.md",
      "x/y",
    ],
    [
      "file at the root's top",
      { path: "/w/a/docs/top.md", rel: "top.md", root: "/w/a/docs" },
      1,
      "top.md",
      "",
    ],
    [
      "several roots name theirs",
      { path: "/w/b/docs/x/z.md", rel: "x/z.md", root: "/w/b/docs" },
      2,
      "z.md",
      "docs (b)/x",
    ],
    [
      "several roots, top",
      { path: "/w/a/docs/top.md", rel: "top.md", root: "/w/a/docs" },
      2,
      "top.md",
      "docs (a)",
    ],
    [
      "unlabelled root falls back to its name",
      { path: "/q/r/n.md", rel: "n.md", root: "/q/r" },
      2,
      "n.md",
      "r",
    ],
    [
      "dots and spaces stay",
      { path: "/w/a/docs/v1.2/a b.md", rel: "v1.2/a b.md", root: "/w/a/docs" },
      1,
      "a b.md",
      "v1.2",
    ],
  ])("%s", (_, match, roots, name, folder) => {
    expect(matchRowText(match, roots, labels)).toEqual({ name, folder });
  });
});

describe("match counts", () => {
  afterEach(() => setLocale("en"));
  it.each([
    ["en", 0, "0 matches"],
    ["en", 1, "1 match"],
    ["en", 2, "2 matches"],
    ["ja", 1, "1 件"],
    ["ja", 2, "2 件"],
  ] as const)("%s %d → %s", (locale, count, text) => {
    setLocale(locale);
    expect(matchCountText(count)).toBe(text);
  });
});
