import { describe, expect, it } from "vitest";
import { canGoBack, canGoForward, emptyHistory, historyStep, pushHistory, type PaneHistory } from "./history";

const visit = (paths: string[], start: PaneHistory = emptyHistory()) => paths.reduce(pushHistory, start);

describe("pushHistory", () => {
  it.each<[string, PaneHistory, string, PaneHistory]>([
    ["first visit", emptyHistory(), "a", { stack: ["a"], idx: 0 }],
    ["a new file", { stack: ["a"], idx: 0 }, "b", { stack: ["a", "b"], idx: 1 }],
    ["the current file again", { stack: ["a", "b"], idx: 1 }, "b", { stack: ["a", "b"], idx: 1 }],
    ["the previous file again", { stack: ["a", "b"], idx: 1 }, "a", { stack: ["a", "b", "a"], idx: 2 }],
    [
      "after going back: forward entries dropped",
      { stack: ["a", "b", "c"], idx: 0 },
      "d",
      { stack: ["a", "d"], idx: 1 },
    ],
    [
      "after going back to the file itself",
      { stack: ["a", "b", "c"], idx: 1 },
      "b",
      { stack: ["a", "b", "c"], idx: 1 },
    ],
  ])("%s", (_name, before, path, after) => {
    expect(pushHistory(before, path)).toEqual(after);
  });

  it("keeps the 50 newest of 51 visits, so back reaches 49 steps", () => {
    const names = Array.from({ length: 51 }, (_, i) => `f${i}`);
    let history = visit(names);
    expect(history.stack).toHaveLength(50);
    expect(history.stack[0]).toBe("f1");
    expect(history.idx).toBe(49);
    let steps = 0;
    for (let next = historyStep(history, -1); next; next = historyStep(history, -1)) {
      history = { ...history, idx: next.idx };
      steps += 1;
    }
    expect(steps).toBe(49);
    expect(history.stack[history.idx]).toBe("f1");
  });
});

describe("historyStep and button states", () => {
  it.each<[string, PaneHistory, -1 | 1, { idx: number; path: string } | null, boolean, boolean]>([
    ["empty", emptyHistory(), -1, null, false, false],
    ["empty forward", emptyHistory(), 1, null, false, false],
    ["one entry", { stack: ["a"], idx: 0 }, -1, null, false, false],
    ["back in the middle", { stack: ["a", "b", "c"], idx: 1 }, -1, { idx: 0, path: "a" }, true, true],
    ["forward in the middle", { stack: ["a", "b", "c"], idx: 1 }, 1, { idx: 2, path: "c" }, true, true],
    ["forward at the end", { stack: ["a", "b"], idx: 1 }, 1, null, true, false],
  ])("%s", (_name, history, step, target, back, forward) => {
    expect(historyStep(history, step)).toEqual(target);
    expect(canGoBack(history)).toBe(back);
    expect(canGoForward(history)).toBe(forward);
  });
});
