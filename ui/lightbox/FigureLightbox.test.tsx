import { createRef } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { click, inAct, key, mount, type Mounted } from "../testing/dom";
import { FigureLightbox, type LightboxHandle } from "./FigureLightbox";

const SVG =
  '<svg id="lumvar-mermaid-7" viewBox="0 0 400 200" style="max-width: 400px">' +
  '<a href="https://example.com/" xlink:href="https://example.com/x"><text>Docs</text></a></svg>';

let shown: Mounted | null = null;
afterEach(async () => {
  await shown?.unmount();
  shown = null;
});

async function open(onClose = vi.fn()) {
  const handle = createRef<LightboxHandle>();
  shown = await mount(<FigureLightbox ref={handle} svg={SVG} onClose={onClose} />);
  const $ = <E extends Element>(selector: string) => shown?.container.querySelector<E>(selector) as E;
  return { handle, onClose, $, label: () => $(".figure-lightbox-scale").textContent };
}

describe("FigureLightbox", () => {
  it("shows the diagram at its natural size with its links made inert, and the toolbar in order", async () => {
    const { $ } = await open();
    const svg = $<SVGSVGElement>(".figure-lightbox-stage > svg");
    expect([svg.style.maxWidth, svg.style.width, svg.style.height]).toEqual(["none", "400px", "200px"]);
    const link = $(".figure-lightbox-stage a");
    expect([link.getAttribute("href"), link.getAttribute("xlink:href")]).toEqual([null, null]);
    expect(
      Array.from(shown?.container.querySelectorAll(".figure-lightbox-toolbar > *") ?? [], (el) => [
        el.textContent,
        el.getAttribute("aria-label"),
      ]),
    ).toEqual([
      ["100%", null],
      ["−", "Zoom out"],
      ["＋", "Zoom in"],
      ["100%", "Actual size"],
      ["Fit", "Fit"],
      ["✕", "Close (Esc)"],
    ]);
  });

  it("zooms through its handle and its buttons, within 25% to 800%", async () => {
    const { handle, $, label } = await open();
    for (let i = 0; i < 7; i++) await inAct(() => handle.current?.zoomIn());
    expect(label()).toBe("477%");
    expect($<SVGSVGElement>("svg").style.width).toBe(`${400 * 1.25 ** 7}px`);
    for (let i = 0; i < 3; i++) await click($('[aria-label="Zoom in"]'));
    expect(label()).toBe("800%");
    await inAct(() => handle.current?.actualSize());
    expect(label()).toBe("100%");
    for (let i = 0; i < 8; i++) await click($('[aria-label="Zoom out"]'));
    expect(label()).toBe("25%");
  });

  it("closes on Escape before any other listener hears it, and on a click on the bare background only", async () => {
    const { onClose, $ } = await open();
    // Where a find bar or a dialog would listen.
    const others = vi.fn();
    document.addEventListener("keydown", others, true);
    window.addEventListener("keydown", others, true);
    document.body.addEventListener("keydown", others);
    await key(document.body, "Escape");
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(others).not.toHaveBeenCalled();
    document.removeEventListener("keydown", others, true);
    window.removeEventListener("keydown", others, true);
    document.body.removeEventListener("keydown", others);
    await click($("text"));
    await click($(".figure-lightbox-stage"));
    expect(onClose).toHaveBeenCalledTimes(1);
    await click($(".figure-lightbox-viewport"));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
