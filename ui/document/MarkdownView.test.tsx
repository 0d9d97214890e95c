import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MarkdownView, type MarkdownViewProps } from "./MarkdownView";
import { PLAIN_TEXT_THRESHOLD } from "./markdown/pipeline";
import { PLAIN_FIRST_PARTS, plainTextParts } from "./body/plainText";
import { installFakeHost } from "../testing/fakeHost";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const DOCUMENT = [
  "# Guide",
  "",
  "Read [next](next.md) or see plan.md.",
  "",
  "![local](pic.png) ![remote](https://example.com/r.png)",
  "",
  "```js",
  "const a = 1;",
  "```",
].join("\n");

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  container = document.createElement("div");
  document.body.replaceChildren(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
});

function baseProps(overrides: Partial<MarkdownViewProps> = {}): MarkdownViewProps {
  return {
    filePath: "/w/docs/guide.md",
    content: DOCUMENT,
    roots: ["/w/docs"],
    onOpenMarkdown: vi.fn(),
    onPinMarkdown: vi.fn(),
    onOpenInRightPane: vi.fn(),
    onLinkMenu: vi.fn(),
    onNotice: vi.fn(),
    ...overrides,
  };
}

function show(props: MarkdownViewProps): HTMLElement {
  act(() => root.render(<MarkdownView {...props} />));
  const body = container.querySelector<HTMLElement>(".markdown-pane > .markdown-scroller > .markdown-body");
  if (!body) throw new Error("no document body");
  return body;
}

describe("MarkdownView", () => {
  it("renders the document with every post-pass applied", () => {
    const body = show(baseProps());
    expect(body.querySelector("h1")?.id).toBe("guide");
    expect(body.querySelector("img")?.getAttribute("src")).toBe("lumvar-asset://localhost/w/docs/pic.png");
    expect(body.querySelector(".lumvar-blocked-img")?.textContent).toBe(
      "🚫 Image blocked: https://example.com/r.png",
    );
    expect(body.querySelector<HTMLElement>(".lumvar-filelink")?.dataset.path).toBe("/w/docs/plan.md");
    expect(body.querySelector("pre > .lumvar-copy-btn")).not.toBeNull();
    expect(container.querySelector(".plain-banner")).toBeNull();
  });

  it.each([
    [PLAIN_TEXT_THRESHOLD, false],
    [PLAIN_TEXT_THRESHOLD + 1, true],
  ])("a document of %i characters is shown as plain text: %s", async (length, plain) => {
    const content = (DOCUMENT + "\n").padEnd(length, "x");
    const body = show(baseProps({ content }));
    expect(container.querySelector(".plain-banner")?.textContent).toBe(
      plain ? "Large file — showing plain text (GFM-style rendering skipped)" : undefined,
    );
    const parts = () =>
      Array.from(body.querySelectorAll(":scope > pre.lumvar-plain"), (pre) => pre.textContent);
    const all = plain ? plainTextParts(content) : [];
    // The first screen at once, under a busy mark; the rest in later tasks.
    expect(parts()).toEqual(all.slice(0, PLAIN_FIRST_PARTS));
    expect(container.querySelector(".pane-busy") !== null).toBe(plain);
    await act(() => vi.waitFor(() => expect(parts()).toEqual(all)));
    expect(container.querySelector(".pane-busy")).toBeNull();
    expect(body.querySelector("h1, .lumvar-copy-btn, .lumvar-filelink") === null).toBe(plain);
  });

  it("re-renders for a new text, path or theme, and only then", () => {
    const props = baseProps();
    let body = show(props);
    const marker = () => body.querySelector("#marker");
    body.firstElementChild?.setAttribute("id", "marker");
    show({ ...props, roots: ["/w/docs", "/w/more"], outlineOpen: true, onNotice: vi.fn() });
    expect(marker()).not.toBeNull();
    for (const change of [
      { themeTick: 1 },
      { content: DOCUMENT + "\nmore" },
      { filePath: "/w/docs/other.md" },
    ]) {
      body.firstElementChild?.setAttribute("id", "marker");
      body = show({ ...props, themeTick: 0, ...change });
      expect(marker()).toBeNull();
    }
  });

  it("opens a clicked Markdown link through the latest callbacks and never navigates", () => {
    const onOpenMarkdown = vi.fn();
    const body = show(baseProps());
    show(baseProps({ onOpenMarkdown }));
    const event = new MouseEvent("click", { bubbles: true, cancelable: true });
    body.querySelector("a")?.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    expect(onOpenMarkdown).toHaveBeenCalledWith("/w/docs/next.md");
  });

  it("copies code through the host unless told otherwise, and reports a failed copy", async () => {
    const host = installFakeHost();
    host.fail.set("copy_text", "Failed to copy");
    const onNotice = vi.fn();
    const body = show(baseProps({ onNotice }));
    act(() => body.querySelector<HTMLButtonElement>(".lumvar-copy-btn")?.click());
    await vi.waitFor(() => expect(onNotice).toHaveBeenCalledWith("Could not copy"));
    expect(host.calls).toEqual([{ command: "copy_text", args: { text: "const a = 1;\n" } }]);

    const onCopyText = vi.fn(() => Promise.resolve());
    show(baseProps({ onNotice, onCopyText }));
    act(() => body.querySelector<HTMLButtonElement>(".lumvar-copy-btn")?.click());
    expect(onCopyText).toHaveBeenCalledWith("const a = 1;\n");
  });

  it("carries the remembered anchor across a rewrite of the same file only", () => {
    const onScrollPos = vi.fn();
    const scrollPos = {
      ratio: 0.4,
      line: 6,
      endLine: 9,
      offset: 12,
      blockH: 40,
      atTop: false,
      atTail: false,
    };
    show(baseProps({ scrollPos, onScrollPos }));
    show(baseProps({ scrollPos, onScrollPos, themeTick: 1 }));
    show(baseProps({ scrollPos, onScrollPos, filePath: "/w/docs/other.md", content: `x\n\n${DOCUMENT}` }));
    expect(onScrollPos).not.toHaveBeenCalled();

    show(baseProps({ scrollPos, onScrollPos }));
    show(baseProps({ scrollPos, onScrollPos, content: `Inserted.\n\n${DOCUMENT}` }));
    expect(onScrollPos).toHaveBeenCalledExactlyOnceWith({ ...scrollPos, line: 8, endLine: 11 });
  });
});
