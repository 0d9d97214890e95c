import { describe, expect, it } from "vitest";
import { treeKeyAction, type KeyRow } from "./treeKeys";

// root (open)
//   docs (open)
//     a.md
//   notes (closed)
//   top.md
// other root (closed)
const ROWS: KeyRow[] = [
  { kind: "folder", expanded: true, parent: -1 },
  { kind: "folder", expanded: true, parent: 0 },
  { kind: "file", expanded: false, parent: 1 },
  { kind: "folder", expanded: false, parent: 0 },
  { kind: "file", expanded: false, parent: 0 },
  { kind: "folder", expanded: false, parent: -1 },
];

describe("tree keys", () => {
  it.each([
    ["ArrowDown", 0, { kind: "focus", index: 1 }],
    ["ArrowDown", 5, { kind: "focus", index: 5 }],
    ["ArrowDown", -1, { kind: "focus", index: 0 }],
    ["ArrowUp", 2, { kind: "focus", index: 1 }],
    ["ArrowUp", 0, { kind: "focus", index: 0 }],
    ["Home", 4, { kind: "focus", index: 0 }],
    ["End", 1, { kind: "focus", index: 5 }],
    ["ArrowRight", 3, { kind: "toggle", index: 3 }],
    ["ArrowRight", 1, { kind: "focus", index: 2 }],
    ["ArrowRight", 2, null],
    ["ArrowLeft", 1, { kind: "toggle", index: 1 }],
    ["ArrowLeft", 2, { kind: "focus", index: 1 }],
    ["ArrowLeft", 3, { kind: "focus", index: 0 }],
    ["ArrowLeft", 5, null],
    ["Enter", 2, { kind: "pin", index: 2 }],
    ["Enter", 3, { kind: "toggle", index: 3 }],
    [" ", 4, { kind: "preview", index: 4 }],
    [" ", 0, { kind: "toggle", index: 0 }],
    ["ArrowRight", -1, null],
    ["a", 2, null],
  ])("%j on row %i", (key, at, action) => {
    expect(treeKeyAction(key, ROWS, at)).toEqual(action);
  });

  it("an expanded folder with nothing listed yet keeps Right to itself", () => {
    const rows: KeyRow[] = [
      { kind: "folder", expanded: true, parent: -1 },
      { kind: "folder", expanded: false, parent: -1 },
    ];
    expect(treeKeyAction("ArrowRight", rows, 0)).toBeNull();
    expect(treeKeyAction("ArrowDown", [], 0)).toBeNull();
  });
});
