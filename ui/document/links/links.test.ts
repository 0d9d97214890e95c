import { beforeEach, describe, expect, it, vi } from "vitest";
import { linkFileNames } from "../passes/fileLinks";
import {
  fragmentCandidates,
  headingIdFor,
  handleBodyAuxClick,
  handleBodyClick,
  handleBodyContextMenu,
  PendingOpen,
  PIN_WINDOW_MS,
  scrollToFragment,
  type LinkContext,
} from "./links";
import { claim } from "../passes/ownMarkup";
import { renderMarkdown } from "../markdown/pipeline";
import { installFakeHost, type FakeHost } from "../../testing/fakeHost";

const ROOTS = ["/w/docs", "/w/more"];
const DOC = "/w/docs/guide.md";

const MARKDOWN = [
  "# Hello World",
  "",
  "[next](next.md) [sec](next.md#setup) [other](../more/x.md) [up](../../etc/x.md)",
  "[pdf](file.pdf) [mail](mailto:a@b.c) [web](https://example.com/) [WEB](HTTP://EXAMPLE.COM)",
  '[frag](#Hello-World) [none](#missing) [日本](#%E6%97%A5%E6%9C%AC) <a href="bad%zz.md">bad</a> <a>bare</a>',
  "[self](guide.md#_hello-world) [selfq](?id=x#日本) [query](../more/x.md?id=foo#usage) [gone](guide.md#nowhere)",
  "",
  "see plan.md here",
  "",
  "# 日本",
].join("\n");

let body: HTMLElement;
let clock: number;
let ctx: LinkContext;
let host: FakeHost;
const scrolled: Element[] = [];

beforeEach(() => {
  body = document.createElement("div");
  body.innerHTML = renderMarkdown(MARKDOWN);
  linkFileNames(body, DOC, ROOTS);
  document.body.replaceChildren(body);
  clock = 1000;
  scrolled.length = 0;
  Element.prototype.scrollIntoView = function (this: Element) {
    scrolled.push(this);
  };
  host = installFakeHost();
  const pending = new PendingOpen();
  ctx = {
    body,
    filePath: DOC,
    roots: ROOTS,
    outlineOpen: false,
    pending,
    get now() {
      return clock;
    },
    onOpenMarkdown: vi.fn(),
    onPinMarkdown: vi.fn(),
    onOpenInRightPane: vi.fn(),
    onLinkMenu: vi.fn(),
    onNotice: vi.fn(),
    onOutlineOpenChange: vi.fn(),
    onZoomFigure: vi.fn(),
    jumpToFragment: vi.fn((fragment: string) => scrollToFragment(body, fragment)),
  };
});

function link(text: string): Element {
  const found = Array.from(body.querySelectorAll("a, .lumvar-filelink")).find((a) => a.textContent === text);
  if (!found) throw new Error(`no link ${text}`);
  return found;
}

function fire(
  target: Element,
  type: "click" | "auxclick" | "contextmenu",
  handler: typeof handleBodyClick,
  button = 0,
): MouseEvent {
  const event = new MouseEvent(type, { bubbles: true, cancelable: true, button, clientX: 12, clientY: 34 });
  const listener = (e: MouseEvent) => handler(e, ctx);
  body.addEventListener(type, listener);
  target.dispatchEvent(event);
  body.removeEventListener(type, listener);
  return event;
}

const click = (target: Element) => fire(target, "click", handleBodyClick);

describe("primary click", () => {
  it.each([
    ["next", "open", "/w/docs/next.md"],
    ["other", "open", "/w/more/x.md"],
    ["plan.md", "open", "/w/docs/plan.md"],
    ["up", "notice", "Link blocked (outside the added folders or unsupported)"],
    ["mail", "notice", "Link blocked (outside the added folders or unsupported)"],
    ["bad", "notice", "Link blocked (outside the added folders or unsupported)"],
    ["pdf", "notice", "This links to a non-Markdown file (open it in an external editor)"],
  ])("%s → %s %s", (text, kind, value) => {
    const event = click(link(text));
    expect(event.defaultPrevented).toBe(true);
    if (kind === "open") expect(ctx.onOpenMarkdown).toHaveBeenCalledWith(value);
    else expect(ctx.onNotice).toHaveBeenCalledWith(value);
    expect(kind === "open" ? ctx.onNotice : ctx.onOpenMarkdown).not.toHaveBeenCalled();
  });

  it.each([
    ["web", "https://example.com/"],
    ["WEB", "HTTP://EXAMPLE.COM"],
  ])("%s opens in the default browser", (text, url) => {
    expect(click(link(text)).defaultPrevented).toBe(true);
    expect(host.calls).toEqual([{ command: "shell:opener.open_url", args: { url } }]);
  });

  it("reports a browser that cannot be asked", async () => {
    host.fail.set("shell:opener.open_url", "Failed to open URL");
    click(link("web"));
    await vi.waitFor(() => expect(ctx.onNotice).toHaveBeenCalledWith("Could not open the URL"));
  });

  it.each([
    ["frag", "hello-world"],
    ["日本", encodeURIComponent("日本")],
  ])("in-document link %s scrolls to #%s", (text, id) => {
    expect(click(link(text)).defaultPrevented).toBe(true);
    expect(scrolled.map((el) => el.id)).toEqual([id]);
  });

  // A fragment rides along with the file it names; in the file shown, it is a jump within it.
  it.each<[string, [string, string] | null, string[]]>([
    ["sec", ["/w/docs/next.md", "setup"], []],
    ["query", ["/w/more/x.md", "usage"], []],
    ["self", null, ["hello-world"]],
    ["selfq", null, [encodeURIComponent("日本")]],
    ["gone", null, []],
  ])("%s with a fragment → open %j, scrolled to %j", (text, opened, ids) => {
    expect(click(link(text)).defaultPrevented).toBe(true);
    if (opened) expect(ctx.onOpenMarkdown).toHaveBeenCalledWith(...opened);
    else expect(ctx.onOpenMarkdown).not.toHaveBeenCalled();
    expect(ctx.jumpToFragment).toHaveBeenCalledTimes(opened ? 0 : 1);
    expect(scrolled.map((el) => el.id)).toEqual(ids);
    expect(ctx.onNotice).not.toHaveBeenCalled();
  });

  it("does nothing for a fragment that matches no id", () => {
    expect(click(link("none")).defaultPrevented).toBe(true);
    expect(scrolled).toEqual([]);
    expect(ctx.onOpenMarkdown).not.toHaveBeenCalled();
    expect(ctx.onNotice).not.toHaveBeenCalled();
  });

  it("reads an anchor without href as the document's own folder", () => {
    expect(click(link("bare")).defaultPrevented).toBe(true);
    expect(ctx.onNotice).toHaveBeenCalledWith(
      "This links to a non-Markdown file (open it in an external editor)",
    );
  });

  it("pins the opened document on a second click within the window, anywhere in the body", () => {
    click(link("next"));
    clock += PIN_WINDOW_MS - 1;
    expect(click(body.querySelector("h1") as Element).defaultPrevented).toBe(true);
    expect(ctx.onPinMarkdown).toHaveBeenCalledWith("/w/docs/next.md");
    // Consumed: a third click is an ordinary click again.
    click(link("plan.md"));
    expect(ctx.onPinMarkdown).toHaveBeenCalledTimes(1);
    expect(ctx.onOpenMarkdown).toHaveBeenLastCalledWith("/w/docs/plan.md");
  });

  it("treats a late second click as a new click", () => {
    click(link("next"));
    clock += PIN_WINDOW_MS + 1;
    click(link("other"));
    expect(ctx.onPinMarkdown).not.toHaveBeenCalled();
    expect(ctx.onOpenMarkdown).toHaveBeenLastCalledWith("/w/more/x.md");
  });

  it("asks to close an open outline before anything else", () => {
    ctx = { ...ctx, outlineOpen: true };
    click(link("next"));
    expect(ctx.onOutlineOpenChange).toHaveBeenCalledWith(false);
    expect(ctx.onOpenMarkdown).toHaveBeenCalled();
  });

  it("zooms a drawn diagram and ignores its print copy", () => {
    body.insertAdjacentHTML(
      "beforeend",
      '<div class="lumvar-mermaid" id="drawn"><svg id="s"><g><text>A</text></g></svg></div><div class="lumvar-mermaid lumvar-mermaid-print" id="copy"><svg></svg></div>',
    );
    claim(body.querySelector("#drawn") as Element, "diagram");
    claim(body.querySelector("#copy") as Element, "diagram-print");
    click(body.querySelector("#drawn text") as Element);
    expect(ctx.onZoomFigure).toHaveBeenCalledWith(body.querySelector("#s")?.outerHTML);
    click(body.querySelector("#copy svg") as Element);
    expect(ctx.onZoomFigure).toHaveBeenCalledTimes(1);
  });

  it("treats the view's markup written by the document as plain content", () => {
    body.insertAdjacentHTML(
      "beforeend",
      '<div class="lumvar-mermaid" data-src="x"><svg><text id="t">A</text></svg></div>' +
        '<span class="lumvar-filelink" data-path="/w/docs/next.md" id="f">next</span>',
    );
    const forgedLink = body.querySelector("#f") as Element;
    for (const event of [
      click(body.querySelector("#t") as Element),
      click(forgedLink),
      fire(forgedLink, "auxclick", handleBodyAuxClick, 1),
      fire(forgedLink, "contextmenu", handleBodyContextMenu, 2),
    ]) {
      expect(event.defaultPrevented).toBe(false);
    }
    expect(ctx.onZoomFigure).not.toHaveBeenCalled();
    expect(ctx.onOpenMarkdown).not.toHaveBeenCalled();
    expect(ctx.onOpenInRightPane).not.toHaveBeenCalled();
    expect(ctx.onLinkMenu).not.toHaveBeenCalled();
  });
});

describe("middle click", () => {
  const middle = (target: Element, button = 1) => fire(target, "auxclick", handleBodyAuxClick, button);

  it.each([
    ["next", "/w/docs/next.md"],
    ["plan.md", "/w/docs/plan.md"],
    ["other", "/w/more/x.md"],
    ["web", null],
    ["frag", null],
    ["pdf", null],
    ["up", null],
  ])("%s opens %s in the right pane", (text, path) => {
    expect(middle(link(text)).defaultPrevented).toBe(true);
    if (path) expect(ctx.onOpenInRightPane).toHaveBeenCalledWith(path);
    else expect(ctx.onOpenInRightPane).not.toHaveBeenCalled();
    expect(ctx.onNotice).not.toHaveBeenCalled();
  });

  it("ignores other buttons", () => {
    expect(middle(link("next"), 2).defaultPrevented).toBe(false);
    expect(ctx.onOpenInRightPane).not.toHaveBeenCalled();
  });
});

describe("context menu", () => {
  const menu = (target: Element) => fire(target, "contextmenu", handleBodyContextMenu);

  it.each([
    ["next", { kind: "md", path: "/w/docs/next.md" }],
    ["plan.md", { kind: "md", path: "/w/docs/plan.md" }],
    ["web", { kind: "url", url: "https://example.com/" }],
    ["frag", null],
    ["mail", null],
    ["pdf", null],
  ])("on %s offers %j", (text, target) => {
    const event = menu(link(text));
    expect(event.defaultPrevented).toBe(target !== null);
    if (target) expect(ctx.onLinkMenu).toHaveBeenCalledWith(target, 12, 34);
    else expect(ctx.onLinkMenu).not.toHaveBeenCalled();
  });
});

describe("fragmentCandidates", () => {
  it.each([
    ["Hello-World", ["Hello-World", "Hello-World", "hello-world"]],
    ["%E6%97%A5", ["%E6%97%A5", "日", "%E6%97%A5"]],
    ["bad%zz", ["bad%zz", "bad%zz", "bad%25zz"]],
    ["x\uD800", ["x\uD800", "x\uD800"]],
  ])("%j", (fragment, expected) => {
    expect(fragmentCandidates(fragment)).toEqual(expected);
  });
});

describe("headingIdFor", () => {
  const ids = [
    "install",
    "1-introduction",
    "what's-new%3F",
    "%E6%97%A5%E6%9C%AC%E8%AA%9E",
    "2024",
    "faq",
    "_faq",
    "api-reference",
    "c%2B%2B-%26-rust",
    "foo()-method",
  ];
  it.each([
    ["install", "install"],
    ["_install", "install"],
    ["Install", "install"],
    ["introduction", "1-introduction"],
    ["1-introduction", "1-introduction"],
    ["whats-new", "what's-new%3F"],
    ["日本語", "%E6%97%A5%E6%9C%AC%E8%AA%9E"],
    ["_faq", "_faq"],
    ["2024", "2024"],
    ["api_reference", "api-reference"],
    ["2-api-reference", "api-reference"],
    // GitHub's slugs: punctuation dropped, each space a hyphen.
    ["c--rust", "c%2B%2B-%26-rust"],
    ["foo-method", "foo()-method"],
    ["uninstall", null],
    ["", null],
    ["___", null],
  ])("%j finds %j", (fragment, id) => {
    expect(headingIdFor(ids, fragment)).toBe(id);
  });
});
