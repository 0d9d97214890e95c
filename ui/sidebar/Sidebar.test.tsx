import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { NodeEntry } from "../bridge/commands";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";
import { inAct, mount, mouse, query, settle, texts, typeInto, type Mounted } from "../testing/dom";
import { Sidebar, type SidebarProps } from "./Sidebar";

const roots: NodeEntry[] = [
  { path: "/a/docs", name: "docs" },
  { path: "/b/docs", name: "docs" },
  { path: "/c/empty", name: "empty" },
];

let fake: FakeHost;
let view: Mounted | null = null;

function props(overrides: Partial<SidebarProps> = {}): SidebarProps {
  const noop = () => undefined;
  return {
    width: 300,
    roots,
    openFiles: [],
    currentPath: null,
    rightPath: null,
    collapsed: { openFiles: false, tree: false },
    hideEmptyDirs: true,
    version: "1.2.3",
    onToggleSection: noop,
    onAddRoot: noop,
    onRemoveRoot: noop,
    onSelectOpen: noop,
    onCloseOpen: noop,
    onPreviewFile: noop,
    onPinFile: noop,
    onOpenRight: noop,
    onFileMenu: noop,
    onReorderOpen: noop,
    onReorderRoots: noop,
    onSortOpen: noop,
    onSortRoots: noop,
    onError: noop,
    onNotice: noop,
    onOpenSettings: noop,
    ...overrides,
  };
}

async function show(overrides: Partial<SidebarProps> = {}) {
  view = await mount(<Sidebar {...props(overrides)} />);
  await settle();
  return view.container;
}

beforeEach(() => {
  fake = installFakeHost({
    "/a/docs/notes/x.md": "x",
    "/a/docs/readme.md": "r",
    "/b/docs/notes/x.md": "y",
    "/c/empty/sub/.keep": "",
  });
  fake.roots.push(...roots.map((r) => r.path));
});
afterEach(async () => {
  await view?.unmount();
  view = null;
  vi.useRealTimers();
});

describe("folder tree", () => {
  it("shows every root open one level deep, with labels that tell equal names apart", async () => {
    const dom = await show();
    expect(fake.callsOf("list_dir")).toEqual(roots.map((r) => ({ path: r.path, hideEmpty: true })));
    expect(texts(dom, ".tree-root .tree-label")).toEqual(["docs (a)", "docs (b)", "empty"]);
    expect(texts(dom, ".tree-root-item:first-child > .tree-children > li > .tree-row")).toEqual([
      "▸notes",
      "📄readme.md",
    ]);
    expect(texts(dom, ".sidebar-version")).toEqual(["v1.2.3"]);
  });

  it("marks a folder without Markdown, and lists folders again when the setting changes", async () => {
    fake.files.delete("/c/empty/sub/.keep");
    fake.files.set("/c/empty/.keep", "");
    const dom = await show();
    expect(texts(dom, ".tree-root-item:last-child .tree-note")).toEqual(["(no Markdown)"]);
    const before = fake.callsOf("list_dir").length;
    await view!.rerender(<Sidebar {...props({ hideEmptyDirs: false })} />);
    await settle();
    expect(fake.callsOf("list_dir").slice(before)).toEqual(
      roots.map((r) => ({ path: r.path, hideEmpty: false })),
    );
  });

  it("filters after a pause in typing, and not at all when the text is cleared in time", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const dom = await show();
    const input = query<HTMLInputElement>(dom, ".tree-filter");
    await typeInto(input, "x");
    vi.advanceTimersByTime(150);
    await typeInto(input, "");
    vi.advanceTimersByTime(500);
    await settle();
    expect(fake.callsOf("find_files")).toEqual([]);

    await typeInto(input, " notes/x ");
    vi.advanceTimersByTime(199);
    expect(fake.callsOf("find_files")).toEqual([]);
    vi.advanceTimersByTime(1);
    await settle();
    expect(fake.callsOf("find_files")).toEqual([{ query: "notes/x" }]);
    expect(texts(dom, ".sidebar-tree .sidebar-note")).toEqual(["2 matches"]);
    expect(texts(dom, ".tree-file .tree-label")).toEqual(["x.md", "x.md"]);
    expect(texts(dom, ".tree-file .tree-detail")).toEqual([
      "\u2066docs (a)/notes\u2069",
      "\u2066docs (b)/notes\u2069",
    ]);
    expect(dom.querySelector(".tree-roots")).toBeNull();

    await typeInto(input, "  ");
    expect(dom.querySelector(".tree-roots")).not.toBeNull();
  });
});

describe("following the disk", () => {
  const lastWatched = () => fake.callsOf("watch_dirs").at(-1);

  it("watches the folders shown open, and only those", async () => {
    const dom = await show();
    expect(lastWatched()).toEqual({ paths: roots.map((r) => r.path), hideEmpty: true });
    await mouse(query(dom, ".tree-root-item:first-child .tree-dir"), "click");
    await settle();
    expect(lastWatched()!.paths).toEqual([...roots.map((r) => r.path), "/a/docs/notes"]);
    // Collapsing the root hides the open folder inside it too.
    await mouse(query(dom, ".tree-root-item:first-child .tree-root"), "click");
    await settle();
    expect(lastWatched()!.paths).toEqual(["/b/docs", "/c/empty"]);
    await view!.unmount();
    view = null;
    expect(lastWatched()).toEqual({ paths: [], hideEmpty: false });
  });

  it("lists just the changed folder again, in place, and refreshes a shown filter result", async () => {
    const dom = await show();
    const before = fake.callsOf("list_dir").length;
    fake.files.set("/a/docs/apple.md", "a");
    await inAct(() => fake.emit("lumvar://dir-changed", "/a/docs"));
    await settle();
    expect(fake.callsOf("list_dir").slice(before)).toEqual([{ path: "/a/docs", hideEmpty: true }]);
    expect(texts(dom, ".tree-root-item:first-child > .tree-children > li > .tree-row")).toEqual([
      "▸notes",
      "📄apple.md",
      "📄readme.md",
    ]);
    // A folder the tree does not show open is not listed.
    await inAct(() => fake.emit("lumvar://dir-changed", "/a/docs/notes"));
    await settle();
    expect(fake.callsOf("list_dir")).toHaveLength(before + 1);

    await typeInto(query<HTMLInputElement>(dom, ".tree-filter"), "apple");
    await act(() => new Promise((r) => setTimeout(r, 250)));
    await settle();
    // The folder after the name is wrapped in bidi isolates; compare the text itself.
    const folders = () => texts(dom, ".tree-file .tree-detail").map((t) => t.replace(/[\u2066-\u2069]/g, ""));
    const results = () => [texts(dom, ".tree-file .tree-label"), folders()];
    expect(results()).toEqual([["apple.md"], ["docs (a)"]]);
    fake.files.set("/b/docs/apple pie.md", "b");
    await inAct(() => fake.emit("lumvar://dir-changed", "/b/docs"));
    await settle();
    expect(results()).toEqual([
      ["apple.md", "apple pie.md"],
      ["docs (a)", "docs (b)"],
    ]);
  });
});

describe("dragging roots", () => {
  // Root items stacked 40 px apart from y = 0, measured from the DOM order.
  beforeEach(() => {
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      const rows = Array.from(document.querySelectorAll('[data-drag-row="roots"]'));
      const at = rows.indexOf(this);
      return { top: at * 40, height: 40, left: 0, width: 300, bottom: at * 40 + 40, right: 300 } as DOMRect;
    });
  });
  afterEach(() => vi.restoreAllMocks());

  async function dragFirstRoot(toY: number, dom: HTMLElement) {
    const button = query(dom, ".tree-root-item:first-child .tree-root");
    await mouse(button, "mousedown", { clientY: 20 });
    await mouse(window, "mousemove", { clientY: toY });
    const dragging = dom.querySelector(".tree-root-item.dragging") !== null;
    const bodyMarked = document.body.classList.contains("row-dragging");
    // A release and the click it makes arrive in one turn of the event loop.
    await inAct(() => {
      window.dispatchEvent(new MouseEvent("mouseup", { bubbles: true, clientY: toY }));
      button.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    });
    await settle();
    return { dragging, bodyMarked, open: button.getAttribute("aria-expanded") === "true" };
  }

  it.each([
    ["4 px is a click: it toggles", 24, false, false, null],
    ["5 px is a drag: no toggle", 25, true, true, null],
    ["a drop below the next row moves it", 70, true, true, [0, 1]],
    ["a drop past the end moves it last", 200, true, true, [0, 2]],
  ])("%s", async (_name, toY, dragged, stillOpen, reorder) => {
    const onReorderRoots = vi.fn();
    const dom = await show({ onReorderRoots });
    const result = await dragFirstRoot(toY, dom);
    expect(result.dragging).toBe(dragged);
    expect(result.bodyMarked).toBe(dragged);
    expect(result.open).toBe(stillOpen);
    expect(onReorderRoots.mock.calls).toEqual(reorder ? [reorder] : []);
    expect(document.body.classList.contains("row-dragging")).toBe(false);
  });
});
