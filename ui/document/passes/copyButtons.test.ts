import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { addCopyButtons, COPIED_MS } from "./copyButtons";
import { claim } from "./ownMarkup";

let body: HTMLElement;

beforeEach(() => {
  body = document.createElement("div");
  body.innerHTML = [
    '<pre id="code"><code>let <mark class="lumvar-search-hit">a</mark> = 1;\n</code></pre>',
    '<pre id="bare">no code child</pre>',
    '<pre class="lumvar-plain" id="plain"><code>plain</code></pre>',
    '<pre id="placed" style="position: absolute"><code>x</code></pre>',
    '<div class="lumvar-mermaid" id="diagram" data-src="graph TD; A-->B"><svg></svg></div>',
    '<div class="lumvar-mermaid lumvar-mermaid-print" id="print"><svg></svg></div>',
    '<div class="lumvar-mermaid" id="forged" data-src="written by the document"><svg></svg></div>',
  ].join("");
  // The diagram pass made these two; the third is the same markup from the document.
  claim(body.querySelector("#diagram") as Element, "diagram");
  claim(body.querySelector("#print") as Element, "diagram-print");
  document.body.replaceChildren(body);
});
afterEach(() => vi.useRealTimers());

const button = (id: string) => body.querySelector<HTMLButtonElement>(`#${id} > .lumvar-copy-btn`);

describe("addCopyButtons", () => {
  it("gives code blocks and drawn diagrams one labelled button each", () => {
    addCopyButtons(
      body,
      "Copy code",
      () => Promise.resolve(),
      () => undefined,
    );
    addCopyButtons(
      body,
      "Copy code",
      () => Promise.resolve(),
      () => undefined,
    );
    expect(
      ["code", "bare", "plain", "placed", "diagram", "print", "forged"].map(
        (id) => body.querySelectorAll(`#${id} > .lumvar-copy-btn`).length,
      ),
    ).toEqual([1, 0, 0, 1, 1, 0, 0]);
    const copy = button("code");
    expect([copy?.type, copy?.title, copy?.getAttribute("aria-label")]).toEqual([
      "button",
      "Copy code",
      "Copy code",
    ]);
    expect(copy?.querySelector("svg")?.getAttribute("width")).toBe("14");
    expect(body.querySelector<HTMLElement>("#code")?.style.position).toBe("relative");
    expect(body.querySelector<HTMLElement>("#placed")?.style.position).toBe("absolute");
  });

  it("copies the plain text of the code, or the diagram's source, without the click going further", () => {
    const copy = vi.fn(() => Promise.resolve());
    const outer = vi.fn();
    body.addEventListener("click", outer);
    addCopyButtons(body, "Copy code", copy, () => undefined);
    const event = new MouseEvent("click", { bubbles: true, cancelable: true });
    button("code")?.dispatchEvent(event);
    button("diagram")?.click();
    expect(copy.mock.calls).toEqual([["let a = 1;\n"], ["graph TD; A-->B"]]);
    expect(event.defaultPrevented).toBe(true);
    expect(outer).not.toHaveBeenCalled();
  });

  it("shows the check mark until 1200 ms after the latest success", async () => {
    vi.useFakeTimers();
    addCopyButtons(
      body,
      "Copy code",
      () => Promise.resolve(),
      () => undefined,
    );
    const copy = button("code");
    const idleIcon = copy?.innerHTML;
    copy?.click();
    await vi.advanceTimersByTimeAsync(0);
    expect(copy?.classList.contains("copied")).toBe(true);
    expect(copy?.innerHTML).not.toBe(idleIcon);
    await vi.advanceTimersByTimeAsync(COPIED_MS - 200);
    copy?.click();
    await vi.advanceTimersByTimeAsync(COPIED_MS - 1);
    expect(copy?.classList.contains("copied")).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(copy?.classList.contains("copied")).toBe(false);
    expect(copy?.innerHTML).toBe(idleIcon);
  });

  it("reports a failed copy and shows no check mark", async () => {
    const onFailure = vi.fn();
    addCopyButtons(body, "Copy code", () => Promise.reject(new Error("Failed to copy")), onFailure);
    button("code")?.click();
    await vi.waitFor(() => expect(onFailure).toHaveBeenCalledTimes(1));
    expect(button("code")?.classList.contains("copied")).toBe(false);
  });
});
