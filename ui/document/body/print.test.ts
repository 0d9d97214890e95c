import { beforeEach, describe, expect, it, vi } from "vitest";
import { printFocusedPane } from "./print";
import { BodyRenderer } from "./bodyRenderer";
import { installFakeHost } from "../../testing/fakeHost";

beforeEach(() => {
  document.body.className = "";
  document.body.innerHTML = [
    '<section class="pane"><div class="markdown-body" id="main"></div></section>',
    '<section class="pane pane-right"><div class="markdown-body" id="right"></div></section>',
  ].join("");
});

describe("printFocusedPane", () => {
  it.each([
    ["main", "print-main", "print-right", "main"],
    ["right", "print-right", "print-main", "right"],
  ] as const)("marks the %s pane for print and prints it", async (side, set, cleared, bodyId) => {
    document.body.classList.add(cleared);
    const host = installFakeHost();
    const prepareDiagrams = vi.fn(() => Promise.reject(new Error("no library")));
    const onError = vi.fn();
    await printFocusedPane(side, { onError, prepareDiagrams });
    expect(document.body.classList.contains(set)).toBe(true);
    expect(document.body.classList.contains(cleared)).toBe(false);
    expect(prepareDiagrams).toHaveBeenCalledWith(document.getElementById(bodyId));
    expect(host.calls.map((c) => c.command)).toEqual(["print_webview"]);
    expect(onError).not.toHaveBeenCalled();
  });

  it("does nothing when the focused pane shows no document", async () => {
    document.body.innerHTML = '<section class="pane"><div class="placeholder"></div></section>';
    const host = installFakeHost();
    await printFocusedPane("main", { onError: vi.fn() });
    expect(host.calls).toEqual([]);
    expect(document.body.className).toBe("");
  });

  it("waits until a long document's slices are all in", async () => {
    const host = installFakeHost();
    const body = document.getElementById("main") as HTMLElement;
    let settle = () => undefined as void;
    BodyRenderer.of(body).fillingUntil(new Promise<void>((resolve) => (settle = resolve)));
    const printed = printFocusedPane("main", { onError: vi.fn() });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(host.calls).toEqual([]);
    settle();
    await printed;
    expect(host.calls.map((c) => c.command)).toEqual(["print_webview"]);
  });

  it("reports a print panel that cannot be opened", async () => {
    installFakeHost().fail.set("print_webview", "Failed to open print panel: no printer");
    const onError = vi.fn();
    await printFocusedPane("right", { onError });
    expect(onError).toHaveBeenCalledWith("Could not open the print panel");
  });
});
