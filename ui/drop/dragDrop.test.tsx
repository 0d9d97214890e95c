import { act } from "react";
import { createRoot } from "react-dom/client";
import { describe, expect, it } from "vitest";
import { initialAppState, type AppState, type DropTarget, type Pane } from "../state/appState";
import { createStore } from "../common/store";
import { DropOverlay } from "./DropOverlay";
import { handleDragEvent, listenDrag, rightPaneLeftOnPage, type DragDeps } from "./dragDrop";
import { installFakeHost } from "../testing/fakeHost";
import { settle } from "../testing/settle";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const doc = { path: "/w/a.md", content: "# a" };

function dragDeps(rightOpen: boolean, dpr = 2, left: number | null = 500) {
  const store = createStore<AppState>({ ...initialAppState(), rightDoc: rightOpen ? doc : null });
  const opened: [readonly string[], Pane][] = [];
  const deps: DragDeps = {
    store,
    rightPaneLeft: () => (rightOpen ? left : null),
    devicePixelRatio: () => dpr,
    openPaths: (paths, pane) => opened.push([paths, pane]),
  };
  return { store, opened, deps };
}

describe("drag targets", () => {
  it.each<[string, boolean, number, number, DropTarget]>([
    ["no right pane: the whole window", false, 2, 1900, "window"],
    ["right pane, pointer left of its edge (physical ÷ ratio)", true, 2, 998, "main"],
    ["right pane, pointer exactly on its edge", true, 2, 1000, "right"],
    ["right pane, pointer right of its edge", true, 2, 1200, "right"],
    ["ratio 1: the same x is right of the edge", true, 1, 998, "right"],
    ["a bad ratio counts as 1", true, 0, 600, "right"],
  ])("%s", (_, rightOpen, dpr, x, expected) => {
    const { store, deps } = dragDeps(rightOpen, dpr);
    handleDragEvent({ type: "enter", x, y: 10 }, deps);
    expect(store.state.dropTarget).toBe(expected);
  });

  it("follows the pointer over the panes and clears on leave", () => {
    const { store, deps } = dragDeps(true);
    const seen: DropTarget[] = [];
    store.subscribe(() => seen.push(store.state.dropTarget));
    handleDragEvent({ type: "enter", x: 100, y: 0 }, deps);
    handleDragEvent({ type: "over", x: 200, y: 0 }, deps);
    handleDragEvent({ type: "over", x: 1500, y: 0 }, deps);
    handleDragEvent({ type: "leave" }, deps);
    // Moves within one pane do not re-render.
    expect(seen).toEqual(["main", "right", null]);
  });

  it.each<[string, boolean, number, Pane]>([
    ["without a right pane into the main pane", false, 1800, "main"],
    ["over the right pane into it", true, 1800, "right"],
    ["over the main pane into it", true, 10, "main"],
  ])("a drop %s", (_, rightOpen, x, pane) => {
    const { store, opened, deps } = dragDeps(rightOpen);
    handleDragEvent({ type: "enter", x, y: 0 }, deps);
    handleDragEvent({ type: "drop", x, y: 0, paths: ["/w/b.md"] }, deps);
    expect(store.state.dropTarget).toBeNull();
    expect(opened).toEqual([[["/w/b.md"], pane]]);
  });

  it("hears the shell's drag events and ignores payloads that are not drags", async () => {
    const host = installFakeHost();
    const { store, opened, deps } = dragDeps(false);
    const stop = listenDrag(deps);
    await settle();
    host.emit("shell:drag", { type: "over", x: 5, y: 5 });
    expect(store.state.dropTarget).toBe("window");
    host.emit("shell:drag", { type: "drop", x: 5, y: 5, paths: ["/w/b.md", 7] });
    host.emit("shell:drag", "drop");
    expect(opened).toEqual([[["/w/b.md"], "main"]]);
    stop();
  });
});

describe("on the page", () => {
  it.each([
    ["window", "drop-overlay"],
    ["pane", "drop-overlay pane-drop"],
  ] as const)("over the %s", (scope, className) => {
    const host = document.createElement("div");
    const root = createRoot(host);
    act(() => root.render(<DropOverlay scope={scope} />));
    expect(host.firstElementChild?.className).toBe(className);
    expect(host.textContent).toBe("Drop Markdown files or folders to open");
    act(() => root.unmount());
  });

  it("the right pane's edge is read from the page", () => {
    document.body.innerHTML = '<section class="pane"></section><section class="pane pane-right"></section>';
    expect(rightPaneLeftOnPage()).toBe(0);
    document.body.innerHTML = '<section class="pane"></section>';
    expect(rightPaneLeftOnPage()).toBeNull();
  });
});
