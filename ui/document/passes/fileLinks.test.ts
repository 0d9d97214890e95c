import { describe, expect, it } from "vitest";
import { linkFileNames, MAX_FILE_LINKS } from "./fileLinks";
import { renderMarkdown } from "../markdown/pipeline";

const ROOTS = ["/w/docs"];
const DOC = "/w/docs/sub/readme.md";

function linked(markdown: string): { paths: string[]; texts: string[]; body: HTMLElement } {
  const body = document.createElement("div");
  body.innerHTML = renderMarkdown(markdown);
  linkFileNames(body, DOC, ROOTS);
  const links = Array.from(body.querySelectorAll<HTMLElement>(".lumvar-filelink"));
  return {
    paths: links.map((l) => l.dataset.path ?? ""),
    texts: links.map((l) => l.textContent ?? ""),
    body,
  };
}

describe("linkFileNames", () => {
  it.each([
    ["see ../notes/plan.md today", ["/w/docs/notes/plan.md"]],
    ["./local.MD and deep/a/b.markdown.", ["/w/docs/sub/local.MD", "/w/docs/sub/deep/a/b.markdown"]],
    ["inline `code/name.md` counts", ["/w/docs/sub/code/name.md"]],
    ["**bold.md** and _em.md_", ["/w/docs/sub/bold.md", "/w/docs/sub/em.md"]],
    ["absolute /abs/path/plan.md stays", []],
    ["not plan.mdx nor plan.md5", []],
    ["climbing ../../../outside.md stays", []],
    ["a [link.md](link.md) is already a link", []],
    ["```\nfenced.md\n```", []],
    ["    indented.md", []],
    ["日本語のメモ.md has no ASCII name", []],
    ["twice a.md a.md", ["/w/docs/sub/a.md", "/w/docs/sub/a.md"]],
  ])("%j", (markdown, expected) => {
    expect(linked(markdown).paths).toEqual(expected);
  });

  it("wraps exactly the name and keeps the surrounding text", () => {
    const { body, texts } = linked("before ../notes/plan.md, after\n");
    expect(texts).toEqual(["../notes/plan.md"]);
    const link = body.querySelector(".lumvar-filelink");
    expect(link?.getAttribute("title")).toBe("/w/docs/notes/plan.md");
    expect(link?.getAttribute("role")).toBe("link");
    expect(body.textContent).toBe("before ../notes/plan.md, after\n");
  });

  it("links the first 500 names only, across text nodes", () => {
    const names = Array.from({ length: MAX_FILE_LINKS + 1 }, (_, i) => `n${i}.md`);
    const markdown = `${names.slice(0, 300).join(" ")}\n\n*${names.slice(300).join(" ")}*\n`;
    const { texts, body } = linked(markdown);
    expect(texts).toHaveLength(MAX_FILE_LINKS);
    expect(texts.at(-1)).toBe("n499.md");
    expect(body.textContent).toContain("n500.md");
  });

  it("leaves script and style text alone", () => {
    const body = document.createElement("div");
    body.innerHTML =
      "<p>p.md</p><script>s.md</script><style>/* st.md */</style><svg><style>v.md</style></svg>";
    linkFileNames(body, DOC, ROOTS);
    expect(Array.from(body.querySelectorAll(".lumvar-filelink"), (l) => l.textContent)).toEqual(["p.md"]);
  });

  it("does not link twice when run again", () => {
    const { body } = linked("see plan.md\n");
    linkFileNames(body, DOC, ROOTS);
    expect(body.querySelectorAll(".lumvar-filelink")).toHaveLength(1);
  });
});
