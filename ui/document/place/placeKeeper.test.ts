import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PlaceKeeper } from "./placeKeeper";
import { defaultScrollPosition, type ScrollPosition } from "./scrollPosition";

// jsdom lays nothing out, so the page is modelled: blocks stacked in a
// scroller whose top edge sits at y = 40, each block's rectangle following the
// scroll offset. Animation frames run when the test says so.

const SCROLLER_TOP = 40;

interface Block {
  line: number;
  top: number;
  height: number;
}

function page(blocks: Block[], clientHeight = 500) {
  const body = document.createElement("div");
  const scroller = {
    scrollTop: 0,
    clientHeight,
    get scrollHeight() {
      const last = blocks[blocks.length - 1];
      return last ? last.top + last.height : 0;
    },
    getBoundingClientRect: () => ({ top: SCROLLER_TOP }),
  };
  const layout = () => {
    body.replaceChildren(
      ...blocks.map((block) => {
        const p = document.createElement("p");
        p.setAttribute("data-source-line", String(block.line));
        p.setAttribute("data-source-line-end", String(block.line + 1));
        Object.defineProperty(p, "offsetHeight", { get: () => block.height });
        p.getBoundingClientRect = () => {
          const top = SCROLLER_TOP + block.top - scroller.scrollTop;
          return { top, bottom: top + block.height } as DOMRect;
        };
        return p;
      }),
    );
  };
  layout();
  // The offset the browser would keep: clamped into range, whole pixels.
  let offset = 0;
  Object.defineProperty(scroller, "scrollTop", {
    get: () => offset,
    set: (value: number) => {
      offset = Math.max(0, Math.min(Math.round(value), scroller.scrollHeight - clientHeight));
    },
  });
  return { body, scroller, layout, blocks };
}

/** Paragraphs of 100 px every 120 px, on lines 0, 2, 4, … */
const paragraphs = (count: number): Block[] =>
  Array.from({ length: count }, (_, i) => ({ line: 2 * i, top: 32 + 120 * i, height: 100 }));

const pos = (fields: Partial<ScrollPosition>): ScrollPosition => ({ ...defaultScrollPosition(), ...fields });
const text = (count: number, from = 0) =>
  Array.from({ length: count }, (_, i) => `line ${from + i}`).join("\n");

let frames: FrameRequestCallback[] = [];
const runFrame = () => {
  const pending = frames;
  frames = [];
  pending.forEach((callback) => callback(0));
};
beforeEach(() => {
  frames = [];
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
  vi.stubGlobal("cancelAnimationFrame", (id: number) => {
    frames[id - 1] = () => undefined;
  });
});
afterEach(() => vi.unstubAllGlobals());

function keeperOn(view: ReturnType<typeof page>, given: { position?: ScrollPosition }) {
  const reports: ScrollPosition[] = [];
  const keeper = new PlaceKeeper();
  keeper.connect({
    scroller: () => view.scroller as unknown as HTMLElement,
    body: () => view.body,
    scrollPos: () => given.position,
    report: (position) => reports.push(position),
  });
  return { keeper, reports };
}

/** Where block `line` sits against the top edge. */
const offsetOf = (view: ReturnType<typeof page>, line: number) => {
  const block = view.blocks.find((b) => b.line === line);
  return block ? view.scroller.scrollTop - block.top : null;
};

describe("PlaceKeeper", () => {
  it("never reports its own scrolling, and reports the reader's once per frame", () => {
    const view = page(paragraphs(100));
    const given = {
      position: pos({ ratio: 0.21, line: 40, endLine: 41, offset: 30, blockH: 100, atTop: false }),
    };
    const { keeper, reports } = keeperOn(view, given);
    keeper.afterRender(null, { path: "/a.md", text: text(200) });
    expect(offsetOf(view, 40)).toBe(30);
    keeper.onScroll(); // the event of the view's own assignment
    runFrame();
    expect(reports).toEqual([]);

    for (const at of [3000, 3010, 3022]) {
      view.scroller.scrollTop = at;
      keeper.onScroll();
    }
    runFrame();
    runFrame();
    // 3022 - 32 = 2990: block 24 (line 48) starts at 2912, so the edge is 110 px into its gap; the next block anchors.
    expect(reports).toEqual([
      {
        ratio: 3022 / (12012 - 500),
        line: 50,
        endLine: 51,
        offset: 0,
        blockH: 100,
        atTop: false,
        atTail: false,
      },
    ]);
  });

  it("carries the anchor across a reload, reporting the carried position at once", () => {
    const view = page(paragraphs(100));
    const given: { position?: ScrollPosition } = {
      position: pos({ ratio: 0.21, line: 40, endLine: 41, offset: 30, blockH: 100, atTop: false }),
    };
    const { keeper, reports } = keeperOn(view, given);
    const before = text(200);
    keeper.afterRender(null, { path: "/a.md", text: before });

    // Ten lines inserted above: every block from line 10 on moves down ten lines and 600 px.
    const after = `${text(10)}\n${text(10, 500)}\n${text(190, 10)}`;
    view.blocks.forEach((block) => {
      if (block.line >= 10) {
        block.line += 10;
        block.top += 600;
      }
    });
    view.layout();
    keeper.afterRender({ path: "/a.md", text: before }, { path: "/a.md", text: after });
    expect(reports).toEqual([{ ...given.position, line: 50, endLine: 51 }]);
    expect(offsetOf(view, 50)).toBe(30);

    // The same file's text edited inside the anchor block: the ratio decides.
    given.position = reports[0];
    const edited = after.replace("line 40", "line forty");
    keeper.afterRender({ path: "/a.md", text: after }, { path: "/a.md", text: edited });
    expect(reports[1]).toEqual({ ...given.position, line: null, endLine: null });
    expect(view.scroller.scrollTop).toBe(Math.round(0.21 * (view.scroller.scrollHeight - 500)));
  });

  it("restores again after the diagrams only while the reader has not scrolled", () => {
    const view = page(paragraphs(100));
    const given = {
      position: pos({ ratio: 0.21, line: 40, endLine: 41, offset: 30, blockH: 100, atTop: false }),
    };
    const { keeper } = keeperOn(view, given);
    keeper.afterRender(null, { path: "/a.md", text: text(200) });
    const grow = (by: number) => {
      view.blocks.forEach((block, i) => {
        if (i >= 5) block.top += by;
      });
      view.layout();
    };
    grow(400); // a diagram above the anchor came out taller than its source
    keeper.afterLayoutMoved();
    expect(offsetOf(view, 40)).toBe(30);

    view.scroller.scrollTop = 1000;
    keeper.onScroll();
    runFrame();
    grow(400);
    keeper.afterLayoutMoved();
    expect(view.scroller.scrollTop).toBe(1000);
  });

  it("keeps the top, the end and a document shorter than the window", () => {
    const view = page(paragraphs(3));
    const { keeper, reports } = keeperOn(view, {
      position: pos({ ratio: 0.7, line: 2, offset: 5, atTop: false }),
    });
    keeper.afterRender(null, { path: "/short.md", text: text(6) });
    expect(view.scroller.scrollTop).toBe(0);
    // Nothing scrolls it, but a scroll event it did not cause is captured all the same.
    keeper.onScroll();
    keeper.onScroll();
    runFrame();
    expect(reports).toEqual([defaultScrollPosition()]);

    const log = page(paragraphs(50));
    const tail = keeperOn(log, { position: pos({ ratio: 0.2, atTail: true, atTop: false }) });
    tail.keeper.afterRender(null, { path: "/log.md", text: text(100) });
    expect(log.scroller.scrollTop).toBe(log.scroller.scrollHeight - 500);
  });
});
