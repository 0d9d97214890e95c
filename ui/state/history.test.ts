import { describe, expect, it } from "vitest";
import {
  canGoBack,
  canGoForward,
  emptyHistory,
  historyStep,
  pushHistory,
  pushJump,
  withPlace,
  type PaneHistory,
} from "./history";
import { defaultScrollPosition, type ScrollPosition } from "../document";

const at = (line: number): ScrollPosition => ({ ...defaultScrollPosition(), line, atTop: false });

// "a" is a visit of a with no place taken; "a@3" one left at line 3.
const entry = (text: string) => {
  const [path = "", line] = text.split("@");
  return { path, place: line === undefined ? null : at(Number(line)) };
};
const h = (entries: string[], idx: number): PaneHistory => ({ stack: entries.map(entry), idx });

const visit = (paths: string[], start: PaneHistory = emptyHistory()) => paths.reduce(pushHistory, start);

describe("pushHistory", () => {
  it.each<[string, PaneHistory, string, PaneHistory]>([
    ["first visit", emptyHistory(), "a", h(["a"], 0)],
    ["a new file", h(["a"], 0), "b", h(["a", "b"], 1)],
    ["the current file again", h(["a", "b"], 1), "b", h(["a", "b"], 1)],
    ["the previous file again", h(["a", "b"], 1), "a", h(["a", "b", "a"], 2)],
    ["after going back: forward entries dropped", h(["a", "b", "c"], 0), "d", h(["a", "d"], 1)],
    ["after going back to the file itself", h(["a", "b", "c"], 1), "b", h(["a", "b", "c"], 1)],
    ["places taken earlier stay", h(["a@4", "b@9"], 1), "c", h(["a@4", "b@9", "c"], 2)],
  ])("%s", (_name, before, path, after) => {
    expect(pushHistory(before, path)).toEqual(after);
  });

  it("keeps the 50 newest of 51 visits, so back reaches 49 steps", () => {
    const names = Array.from({ length: 51 }, (_, i) => `f${i}`);
    let history = visit(names);
    expect(history.stack).toHaveLength(50);
    expect(history.stack[0]?.path).toBe("f1");
    expect(history.idx).toBe(49);
    let steps = 0;
    for (let next = historyStep(history, -1); next; next = historyStep(history, -1)) {
      history = { ...history, idx: next.idx };
      steps += 1;
    }
    expect(steps).toBe(49);
    expect(history.stack[history.idx]?.path).toBe("f1");
  });
});

describe("jumps within a file", () => {
  it.each<[string, PaneHistory, string, number, PaneHistory]>([
    ["the first jump in a file", h(["a"], 0), "a", 7, h(["a@7", "a"], 1)],
    ["a second jump", h(["a@7", "a"], 1), "a", 30, h(["a@7", "a@30", "a"], 2)],
    ["after another file", h(["a@2", "b"], 1), "b", 5, h(["a@2", "b@5", "b"], 2)],
    ["after going back: forward entries dropped", h(["a@7", "a@30", "a"], 0), "a", 9, h(["a@9", "a"], 1)],
    // A view that jumps before its file's visit was recorded (a restored session) still gets one.
    ["with no visit yet", emptyHistory(), "a", 3, h(["a@3", "a"], 1)],
  ])("%s", (_name, before, path, line, after) => {
    expect(pushJump(before, path, at(line))).toEqual(after);
  });

  it("a file visit after a jump is added, and the same file is not added twice", () => {
    const jumped = pushJump(h(["a"], 0), "a", at(4));
    expect(pushHistory(jumped, "a")).toBe(jumped);
    expect(pushHistory(jumped, "b")).toEqual(h(["a@4", "a", "b"], 2));
  });

  it("withPlace sets the place of the current visit only", () => {
    expect(withPlace(h(["a", "b", "c"], 1), at(12))).toEqual(h(["a", "b@12", "c"], 1));
    expect(withPlace(emptyHistory(), at(12))).toEqual(emptyHistory());
  });
});

describe("historyStep and button states", () => {
  it.each<
    [string, PaneHistory, -1 | 1, { idx: number; entry: ReturnType<typeof entry> } | null, boolean, boolean]
  >([
    ["empty", emptyHistory(), -1, null, false, false],
    ["empty forward", emptyHistory(), 1, null, false, false],
    ["one entry", h(["a"], 0), -1, null, false, false],
    ["back in the middle", h(["a", "b", "c"], 1), -1, { idx: 0, entry: entry("a") }, true, true],
    ["forward in the middle", h(["a", "b", "c"], 1), 1, { idx: 2, entry: entry("c") }, true, true],
    ["forward at the end", h(["a", "b"], 1), 1, null, true, false],
    [
      "back to a place in the same file",
      h(["a@7", "a"], 1),
      -1,
      { idx: 0, entry: entry("a@7") },
      true,
      false,
    ],
  ])("%s", (_name, history, step, target, back, forward) => {
    expect(historyStep(history, step)).toEqual(target);
    expect(canGoBack(history)).toBe(back);
    expect(canGoForward(history)).toBe(forward);
  });
});
