import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { keepBrowserMenuToText } from "./browserMenu";

describe("keepBrowserMenuToText", () => {
  let stop: () => void;
  beforeEach(() => {
    document.body.innerHTML = `
      <div class="row">a folder</div>
      <input class="field" value="text" />
      <div contenteditable="true"><span class="editable">edit me</span></div>
      <p class="para">some <b class="bold">selected</b> text</p>
      <p class="other">elsewhere</p>`;
    stop = keepBrowserMenuToText();
  });
  afterEach(() => {
    stop();
    window.getSelection()?.removeAllRanges();
  });

  /** Sends a context-menu request; true when the web view's menu may open. */
  function menuOpens(selector: string): boolean {
    const target = document.querySelector(selector)!;
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    target.dispatchEvent(event);
    return !event.defaultPrevented;
  }

  function select(selector: string) {
    const range = document.createRange();
    range.selectNodeContents(document.querySelector(selector)!);
    window.getSelection()!.removeAllRanges();
    window.getSelection()!.addRange(range);
  }

  it.each([
    ["a plain row", ".row", false],
    ["a text field", ".field", true],
    ["inside an editable block", ".editable", true],
    ["text with nothing selected", ".para", false],
  ])("%s: opens %s", (_name, selector, opens) => {
    expect(menuOpens(selector)).toBe(opens);
  });

  it.each([
    ["the selection itself", ".bold", true],
    ["the paragraph holding the selection", ".para", true],
    ["text away from the selection", ".other", false],
  ])("with a selection, over %s: opens %s", (_name, selector, opens) => {
    select(".bold");
    expect(menuOpens(selector)).toBe(opens);
  });

  it("lets the menu open everywhere again once stopped", () => {
    stop();
    expect(menuOpens(".row")).toBe(true);
    stop = () => undefined;
  });
});
