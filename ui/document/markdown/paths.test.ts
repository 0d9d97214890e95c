import { describe, expect, it } from "vitest";
import { assetUrl, isMarkdownPath, resolveDocumentRef, splitFragment } from "./paths";

const ROOTS = ["/home/u/notes", "/home/u/other/"];
const DOC = "/home/u/notes/guide/intro.md";

describe("resolveDocumentRef", () => {
  it.each([
    ["sibling", "setup.md", "/home/u/notes/guide/setup.md"],
    ["dot segments", "./a/../b.md", "/home/u/notes/guide/b.md"],
    ["up to the root itself", "..", "/home/u/notes"],
    ["another added folder", "../../other/x.md", "/home/u/other/x.md"],
    ["encoded blank", "my%20file.md", "/home/u/notes/guide/my file.md"],
    ["encoded Japanese", "%E6%97%A5%E6%9C%AC.md", "/home/u/notes/guide/日本.md"],
    ["reserved escapes stay encoded", "a%2Fb.md", "/home/u/notes/guide/a%2Fb.md"],
    ["missing files still resolve", "nope/never.png", "/home/u/notes/guide/nope/never.png"],
    ["empty reference is the folder", "", "/home/u/notes/guide"],
    ["above every root", "../../../etc/passwd", null],
    ["a sibling folder sharing the prefix", "../../notes-private/x.md", null],
    ["absolute path", "/home/u/notes/a.md", null],
    ["web address", "https://example.com/a.md", null],
    ["mailto", "mailto:me@example.com", null],
    ["custom scheme", "lumvar-asset://localhost/etc/passwd", null],
    ["bad escape", "bad%zz.md", null],
    ["truncated UTF-8 escape", "%E6%97.md", null],
  ])("%s: %j", (_name, ref, expected) => {
    expect(resolveDocumentRef(DOC, ref, ROOTS)).toBe(expected);
  });

  it("refuses everything when no folder is added", () => {
    expect(resolveDocumentRef(DOC, "setup.md", [])).toBeNull();
  });

  it("treats the file-system root as holding everything", () => {
    expect(resolveDocumentRef("/a/doc.md", "../b/c.md", ["/"])).toBe("/b/c.md");
  });
});

describe("path helpers", () => {
  it.each([
    ["a.md", true],
    ["A.MD", true],
    ["notes.Markdown", true],
    ["a.mdx", false],
    ["a.md.bak", false],
    ["md", false],
  ])("isMarkdownPath(%j) is %s", (path, expected) => {
    expect(isMarkdownPath(path)).toBe(expected);
  });

  it.each([
    ["guide.md#setup", { path: "guide.md", fragment: "setup" }],
    ["#top", { path: "", fragment: "top" }],
    ["a.md#x#y", { path: "a.md", fragment: "x#y" }],
    ["a.md", { path: "a.md", fragment: null }],
    ["../syntax/flowchart.md?id=foo", { path: "../syntax/flowchart.md", fragment: null }],
    ["flowchart.md?id=foo#install", { path: "flowchart.md", fragment: "install" }],
    ["a.md#q?x=1", { path: "a.md", fragment: "q?x=1" }],
    ["what%3F.md", { path: "what%3F.md", fragment: null }],
  ])("splitFragment(%j)", (ref, expected) => {
    expect(splitFragment(ref)).toEqual(expected);
  });

  it.each([
    ["/home/u/a b/pic.png", "lumvar-asset://localhost/home/u/a%20b/pic.png"],
    ["/n/日本/#1?.png", "lumvar-asset://localhost/n/%E6%97%A5%E6%9C%AC/%231%3F.png"],
    ["/n/odd\uD800.png", "lumvar-asset://localhost/n/odd%EF%BF%BD.png"],
  ])("assetUrl(%j)", (path, expected) => {
    expect(assetUrl(path)).toBe(expected);
  });
});
