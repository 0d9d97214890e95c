import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";
import { click, inAct, key, mount, mouse, query, settle, texts, type Mounted } from "../testing/dom";
import { AppRoot } from "./AppRoot";
// The document view is its own chunk in the app; loaded here, its import settles within act.
import "../document/MarkdownView";

let fake: FakeHost;
let view: Mounted;
let dom: HTMLElement;

const row = (label: string) => {
  const found = Array.from(dom.querySelectorAll(".tree-file")).find((e) => e.textContent?.endsWith(label));
  if (!found) throw new Error(`no tree row ${label}`);
  return found;
};
const openItems = () =>
  Array.from(dom.querySelectorAll(".open-list > li"), (li) => `${li.className}: ${li.textContent ?? ""}`);

beforeEach(async () => {
  fake = installFakeHost({ "/w/docs/a.md": "# A", "/w/docs/b.md": "# B", "/w/docs/sub/c.md": "# C" });
  fake.pickedFolder = "/w/docs";
  view = await mount(<AppRoot />);
  dom = view.container;
  await settle();
});
afterEach(async () => {
  await view.unmount();
});

describe("AppRoot", () => {
  it("starts on the placeholder, asks the version and applies the theme", async () => {
    expect(texts(dom, ".placeholder-title")).toEqual(["Lumvar ルムヴァル"]);
    expect(dom.querySelector(".placeholder-hint")).toBeNull();
    expect(texts(dom, ".sidebar-version")).toEqual(["v1.0.0"]);
    // The default theme goes out before the saved settings are even asked for.
    const order = fake.calls.map((c) => c.command);
    expect(order.indexOf("shell:theme.set")).toBeLessThan(order.indexOf("load_settings"));
    expect(fake.callsOf("shell:theme.set")[0]).toEqual({ theme: "auto" });
    expect(texts(dom, ".sidebar-note")).toEqual(["Add a folder containing Markdown with “+”"]);
    await click(query(dom, ".placeholder-add-secondary"));
    expect(dom.querySelector(".settings-modal")).not.toBeNull();
  });

  it("adds a folder, previews on click, keeps on double-click and opens on the right with the middle button", async () => {
    await click(query(dom, ".placeholder-add"));
    await settle();
    expect(texts(dom, ".tree-root .tree-label")).toEqual(["docs"]);
    expect(texts(dom, ".placeholder-hint")).toHaveLength(1);

    await click(row("a.md"));
    await settle();
    expect(texts(dom, ".pane-header-path")).toEqual(["\u2066/w/docs/a.md\u2069"]);
    expect(texts(dom, ".pane .markdown-body h1")).toEqual(["A"]);
    expect(openItems()).toEqual(["open-item active: a.md✕"]);
    expect(query(dom, ".open-row").classList.contains("preview")).toBe(true);

    await mouse(row("a.md"), "dblclick");
    await settle();
    expect(openItems()).toEqual([
      "open-item active open-pinned: a.md✕",
      "open-slot-empty: (click a file to preview)",
    ]);

    await mouse(row("b.md"), "mousedown", { button: 1 });
    await mouse(row("b.md"), "mouseup", { button: 1 });
    await settle();
    expect(dom.querySelectorAll(".pane")).toHaveLength(2);
    expect(dom.querySelector(".content > .pane-splitter")).not.toBeNull();
    expect(texts(dom, ".pane-right .pane-header-path")).toEqual(["\u2066/w/docs/b.md\u2069"]);
    expect(row("b.md").className).toBe("tree-row tree-file active-right");
    expect(openItems()[1]).toBe("open-item active-right open-pinned: b.md✕");
  });

  it("opens a file menu with the items in order, copies the path with a notice, and closes on Escape", async () => {
    await click(query(dom, ".placeholder-add"));
    await settle();
    await mouse(row("a.md"), "contextmenu", { clientX: 40, clientY: 50 });
    expect(texts(dom, ".context-menu-item")).toEqual([
      "Open in Right Pane",
      "Keep Open",
      "Open in Editor",
      "Open Containing Folder",
      "Copy Path",
    ]);
    await click(Array.from(dom.querySelectorAll(".context-menu-item")).at(-1)!);
    await settle();
    expect(dom.querySelector(".context-menu")).toBeNull();
    expect(fake.callsOf("copy_path")).toEqual([{ path: "/w/docs/a.md" }]);
    expect(texts(dom, ".notice.notice-info")).toEqual(["Path copied"]);

    // Escape, a press elsewhere and the window losing focus each close it.
    const closers: [string, () => Promise<void>][] = [
      ["Escape", () => key(window, "Escape")],
      ["press outside", () => mouse(query(dom, ".sidebar-footer"), "mousedown")],
      ["window blur", () => inAct(() => void window.dispatchEvent(new FocusEvent("blur")))],
    ];
    for (const [name, close] of closers) {
      await mouse(row("b.md"), "contextmenu");
      expect(dom.querySelector(".context-menu"), name).not.toBeNull();
      await close();
      expect(dom.querySelector(".context-menu"), name).toBeNull();
    }
  });

  it("shows a refused folder as an error notice and adds nothing", async () => {
    fake.pickedFolder = "/nowhere";
    await click(query(dom, ".placeholder-add"));
    await settle();
    expect(texts(dom, ".notice.notice-error")).toEqual([
      "Failed to add folder: No such file or directory (os error 2)",
    ]);
    expect(dom.querySelector(".tree-root")).toBeNull();
  });

  it("removing a root closes its panes and list entries", async () => {
    await click(query(dom, ".placeholder-add"));
    await settle();
    await mouse(row("a.md"), "dblclick");
    await settle();
    await click(query(dom, ".tree-root-remove"));
    await settle();
    expect(fake.callsOf("remove_root")).toEqual([{ path: "/w/docs" }]);
    expect(dom.querySelector(".placeholder")).not.toBeNull();
    expect(openItems()).toEqual(["open-slot-empty: (click a file to preview)"]);
  });

  // The reader's open folders are where they left them: nothing is listed again.
  it("hides the sidebar from the header and shows its tree as it was", async () => {
    await click(query(dom, ".placeholder-add"));
    await settle();
    const before = fake.callsOf("list_dir").length;
    const expanded = () => Array.from(dom.querySelectorAll("[aria-expanded='true']"), (el) => el.textContent);
    const open = expanded();
    await click(query(dom, ".pane-header-empty .pane-tool"));
    expect(dom.querySelector(".sidebar:not([hidden])")).toBeNull();
    expect(dom.querySelector(".sidebar-splitter")).toBeNull();
    await click(query(dom, ".pane-header-empty .pane-tool"));
    await settle();
    expect(dom.querySelector(".sidebar:not([hidden])")).not.toBeNull();
    expect(fake.callsOf("list_dir").length).toBe(before);
    expect(expanded()).toEqual(open);
  });
});
