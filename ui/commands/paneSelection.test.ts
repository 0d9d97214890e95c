import { beforeEach, describe, expect, it } from "vitest";
import { initialAppState, type AppState, type Pane } from "../state/appState";
import { copyMarkdownSelectionOrFile, markdownToCopy, selectAllInPane } from "./paneSelection";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";

const MAIN_TEXT = "# Main\n\nFirst paragraph.\n\n- one\n- two\n";
const RIGHT_TEXT = "# Right\n\nOther text.\n";

let host: FakeHost;

// Markup a document could write to pass for the other pane's body.
const FORGED_PANE =
  '<div class="pane pane-right"><div class="markdown-body"><p id="f1" data-source-line="2" data-source-line-end="3">Forged words.</p></div></div>';

function page(
  focusedPane: Pane = "main",
  withRight = true,
  inMain = "",
): Pick<AppState, "focusedPane" | "mainDoc" | "rightDoc"> {
  document.body.innerHTML = `
    <input id="filter" type="text" value="notes filter">
    <section class="pane"><div class="markdown-body">${inMain}
      <h1 data-source-line="0" data-source-line-end="1">Main</h1>
      <p id="p1" data-source-line="2" data-source-line-end="3">First paragraph.</p>
      <ul data-source-line="4" data-source-line-end="6"><li id="li2" data-source-line="5" data-source-line-end="6">two</li></ul>
    </div></section>
    ${withRight ? '<section class="pane pane-right"><div class="markdown-body"><p id="r1" data-source-line="2" data-source-line-end="3">Other text.</p></div></section>' : ""}
    <div id="outside">sidebar text</div>`;
  return {
    ...initialAppState(),
    focusedPane,
    mainDoc: { path: "/w/main.md", content: MAIN_TEXT },
    rightDoc: withRight ? { path: "/w/right.md", content: RIGHT_TEXT } : null,
  };
}

function select(startId: string, endId = startId) {
  const range = document.createRange();
  range.setStart(document.getElementById(startId)?.firstChild ?? document.body, 1);
  range.setEnd(document.getElementById(endId)?.firstChild ?? document.body, 3);
  const selection = window.getSelection();
  selection?.removeAllRanges();
  selection?.addRange(range);
}

beforeEach(() => {
  host = installFakeHost();
  window.getSelection()?.removeAllRanges();
  (document.activeElement as HTMLElement | null)?.blur();
});

describe("selectAllInPane", () => {
  it.each<[Pane, string]>([
    ["main", "Main"],
    ["right", "Other text."],
  ])("selects exactly the %s pane's body", (pane, firstText) => {
    const state = page(pane);
    selectAllInPane({ state });
    const selection = window.getSelection();
    const range = selection?.getRangeAt(0);
    const body = document.querySelector(
      pane === "right" ? ".pane-right .markdown-body" : ".pane .markdown-body",
    );
    expect(range?.commonAncestorContainer).toBe(body);
    expect(selection?.toString().trim().startsWith(firstText)).toBe(true);
  });

  it("in a text field selects the field's text instead", () => {
    const state = page();
    const filter = document.getElementById("filter") as HTMLInputElement;
    filter.focus();
    selectAllInPane({ state });
    expect([filter.selectionStart, filter.selectionEnd]).toEqual([0, "notes filter".length]);
    expect(window.getSelection()?.toString()).not.toContain("First paragraph");
  });

  it("does nothing when the focused pane shows no document", () => {
    const state = page("right", false);
    selectAllInPane({ state });
    expect(window.getSelection()?.rangeCount).toBe(0);
  });
});

describe("markdownToCopy", () => {
  it("with nothing selected copies the focused pane's whole file", () => {
    expect(markdownToCopy({ state: page("main") })).toBe(MAIN_TEXT);
    expect(markdownToCopy({ state: page("right") })).toBe(RIGHT_TEXT);
  });

  it("copies the source lines behind a selection, from the pane holding it", () => {
    const state = page("main");
    select("r1");
    expect(markdownToCopy({ state })).toBe("Other text.\n");
    select("p1", "li2");
    expect(markdownToCopy({ state })).toBe("First paragraph.\n\n- one\n- two\n");
  });

  it("a pane written inside a document is part of that document", () => {
    const state = page("main", true, FORGED_PANE);
    select("f1");
    expect(markdownToCopy({ state })).toBe("First paragraph.\n");
    selectAllInPane({ state: { ...state, focusedPane: "right" } });
    expect(window.getSelection()?.toString().trim()).toBe("Other text.");
  });

  it("a selection outside every document copies the focused pane's whole file", () => {
    const state = page("right");
    select("outside");
    expect(markdownToCopy({ state })).toBe(RIGHT_TEXT);
  });

  it("in a text field copies only its selected text, and nothing without a selection", () => {
    const state = page("main");
    const filter = document.getElementById("filter") as HTMLInputElement;
    filter.focus();
    filter.setSelectionRange(0, 5);
    expect(markdownToCopy({ state })).toBe("notes");
    filter.setSelectionRange(3, 3);
    expect(markdownToCopy({ state })).toBeNull();
  });

  it("an empty pane copies nothing", () => {
    expect(markdownToCopy({ state: page("right", false) })).toBeNull();
  });
});

describe("copyMarkdownSelectionOrFile", () => {
  it.each([
    [false, "info: Copied as Markdown", [{ text: MAIN_TEXT }]],
    [true, "error: Could not copy", [{ text: MAIN_TEXT }]],
  ])("copy_text failing: %s", async (fails, notice, calls) => {
    if (fails) host.fail.set("copy_text", "Failed to copy");
    const notices: string[] = [];
    await copyMarkdownSelectionOrFile({ state: page("main"), notify: (k, m) => notices.push(`${k}: ${m}`) });
    expect(host.callsOf("copy_text")).toEqual(calls);
    expect(notices).toEqual([notice]);
  });

  it("with nothing to copy calls nothing and says nothing", async () => {
    const notices: string[] = [];
    await copyMarkdownSelectionOrFile({ state: page("right", false), notify: (_, m) => notices.push(m) });
    expect(host.calls).toEqual([]);
    expect(notices).toEqual([]);
  });
});
