// The sidebar and the panes in the real window: the tree at first sight,
// what clicks on rows do, the preview slot, the open-file list, and the
// context menus with their actions.
import assert from "node:assert/strict";
import { existsSync, realpathSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { withApp } from "../lib/fixture.js";
import { repoRoot } from "../lib/harness.js";
import { sleep, until, x11 } from "../lib/screen.js";
import {
  chooseMenuItem,
  click,
  contextMenu,
  doubleClick,
  dragBy,
  middleClick,
  nativeClick,
  nativePopupShown,
  openRow,
  panes,
  row,
  seedClipboard,
  treeDir,
  treeFile,
  waitClipboard,
  waitNotice,
  waitOpenList,
  waitPanes,
} from "./shell-support.js";

const examples = realpathSync(join(repoRoot, "examples"));
const EMPTY_SLOT = { empty: "(click a file to preview)" };
const FILE_MENU = [
  "Open in Right Pane",
  "Keep Open",
  "Open in Editor",
  "Open Containing Folder",
  "Copy Path",
];

describe("the examples folder handed over on the command line", () => {
  let app;
  withApp({ paths: [examples], started: (run) => ({ app } = run) });

  it("appears as a root expanded one level deep", async () => {
    // Files of the root are listed; its folders are listed closed.
    await treeFile(app, "README.md");
    const tree = await app.driver.executeScript(`
      return [...document.querySelectorAll(".tree-roots .tree-row")].map((b) =>
        [b.classList.contains("tree-root") ? "root" : b.classList.contains("tree-dir") ? "dir" : "file",
         b.getAttribute("aria-expanded"), b.querySelector(".tree-label").textContent]);`);
    assert.deepEqual(tree, [
      ["root", "true", "examples"],
      ["dir", "false", "guides"],
      ["dir", "false", "notes"],
      ["file", null, "design-note.md"],
      ["file", null, "README.md"],
      ["file", null, "tasks.md"],
    ]);
    const hint = await app.driver.executeScript(
      "return document.querySelector('.placeholder-hint')?.textContent",
    );
    assert.equal(hint, "Click a file in the tree to preview it. Double-click to keep it open.");
  });

  it("previews on click, keeps on double-click and opens on the right on middle-click", async () => {
    await click(app, await treeFile(app, "README.md"));
    await waitPanes(app, { main: join(examples, "README.md"), right: null });
    await waitOpenList(app, [{ name: "README.md", marks: "preview active" }]);
    // The document itself is rendered, not only named in the header.
    await app.waitFor("return !!document.querySelector('.content .pane .markdown-body h1')");

    await doubleClick(app, await treeFile(app, "tasks.md"));
    await waitOpenList(app, [{ name: "tasks.md", marks: "kept active" }, EMPTY_SLOT]);

    await middleClick(app, await treeFile(app, "design-note.md"));
    await waitPanes(app, { main: join(examples, "tasks.md"), right: join(examples, "design-note.md") });
    await waitOpenList(app, [
      { name: "tasks.md", marks: "kept active" },
      { name: "design-note.md", marks: "kept right" },
      EMPTY_SLOT,
    ]);
    const rowMarks = await app.driver.executeScript(`
      const mark = (label) => [...document.querySelectorAll(".tree-file")]
        .find((b) => b.querySelector(".tree-label").textContent === label).className;
      return [mark("tasks.md"), mark("design-note.md"), mark("README.md")];`);
    assert.deepEqual(rowMarks, [
      "tree-row tree-file active",
      "tree-row tree-file active-right",
      "tree-row tree-file",
    ]);

    // The same file in both panes carries both marks over a split background.
    await click(app, await openRow(app, "design-note.md"));
    await waitPanes(app, { main: join(examples, "design-note.md"), right: join(examples, "design-note.md") });
    await waitOpenList(app, [
      { name: "tasks.md", marks: "kept" },
      { name: "design-note.md", marks: "kept active right" },
      EMPTY_SLOT,
    ]);
    const split = await app.driver.executeScript(`
      const li = document.querySelector(".open-item.active.active-right");
      const row = [...document.querySelectorAll(".tree-file")]
        .find((b) => b.querySelector(".tree-label").textContent === "design-note.md");
      return [getComputedStyle(li).backgroundImage, row.className, getComputedStyle(row).backgroundImage];`);
    assert.match(split[0], /linear-gradient/);
    assert.equal(split[1], "tree-row tree-file active active-right");
    assert.match(split[2], /linear-gradient/);
  });

  it("offers the file menu on a tree row; Copy Path reaches the X clipboard", async () => {
    const readme = join(examples, "README.md");
    seedClipboard("before");
    assert.deepEqual(await contextMenu(app, await treeFile(app, "README.md")), FILE_MENU);
    await chooseMenuItem(app, "Copy Path");
    await waitClipboard(readme);
    await waitNotice(app, "info", "Path copied");

    await contextMenu(app, await treeFile(app, "README.md"));
    await chooseMenuItem(app, "Keep Open");
    await waitPanes(app, { main: readme, right: join(examples, "design-note.md") });
    await waitOpenList(app, [
      { name: "tasks.md", marks: "kept" },
      { name: "design-note.md", marks: "kept right" },
      { name: "README.md", marks: "kept active" },
      EMPTY_SLOT,
    ]);

    await contextMenu(app, await treeFile(app, "tasks.md"));
    await chooseMenuItem(app, "Open in Right Pane");
    await waitPanes(app, { main: readme, right: join(examples, "tasks.md") });
  });

  it("offers the entry menu on an open file, ending with Remove from List", async () => {
    const items = await contextMenu(app, await openRow(app, "design-note.md"));
    assert.deepEqual(items, [...FILE_MENU, "Remove from List"]);
    await chooseMenuItem(app, "Remove from List");
    await waitOpenList(app, [
      { name: "tasks.md", marks: "kept right" },
      { name: "README.md", marks: "kept active" },
      EMPTY_SLOT,
    ]);
    assert.ok(existsSync(join(examples, "design-note.md")), "the file itself stays");
  });

  it("keeps the web view's own menu to text: the filter has it, a folder row has no menu", async () => {
    await nativeClick(app, await app.driver.findElement({ css: ".tree-filter" }), 3);
    await until(nativePopupShown, "the filter's editing menu");
    x11("xdotool", ["key", "Escape"]);
    await until(() => !nativePopupShown(), "the editing menu to close");

    await nativeClick(app, await treeDir(app, "guides"), 3);
    // Proving a negative: as long as the editing menu took to show, and then some.
    await sleep(1500);
    assert.equal(nativePopupShown(), false, "no Back / Forward / Reload menu over a folder row");
    assert.equal(await app.driver.executeScript("return !!document.querySelector('.context-menu')"), false);
  });

  it("offers the root menu; Copy Path copies the folder", async () => {
    seedClipboard("before");
    const root = await row(app, ".tree-root", "examples");
    assert.deepEqual(await contextMenu(app, root), [
      "Remove Folder from List",
      "Open Containing Folder",
      "Copy Path",
    ]);
    await chooseMenuItem(app, "Copy Path");
    await waitClipboard(examples);
    await waitNotice(app, "info", "Path copied");
  });
});

describe("the preview slot and the open-file list", () => {
  let app;
  let base;
  const file = (name) => join(base, name);
  withApp({
    name: "shell",
    files: Object.fromEntries(["a", "b", "c", "d", "e"].map((n) => [`${n}.md`, `# ${n}\n`])),
    started: (run) => ({ app, base } = run),
  });

  it("keeps one preview, the last clicked; a double-click keeps it and empties the slot", async () => {
    for (const name of ["a.md", "b.md", "c.md"]) await click(app, await treeFile(app, name));
    await waitPanes(app, { main: file("c.md"), right: null });
    await waitOpenList(app, [{ name: "c.md", marks: "preview active" }]);
    await doubleClick(app, await treeFile(app, "c.md"));
    await waitOpenList(app, [{ name: "c.md", marks: "kept active" }, EMPTY_SLOT]);
  });

  it("drops the preview when a kept entry is shown, and leaves the kept ones as they are", async () => {
    await doubleClick(app, await treeFile(app, "a.md"));
    await click(app, await treeFile(app, "b.md"));
    await waitOpenList(app, [
      { name: "c.md", marks: "kept" },
      { name: "a.md", marks: "kept" },
      { name: "b.md", marks: "preview active" },
    ]);
    await click(app, await openRow(app, "c.md"));
    await waitOpenList(app, [
      { name: "c.md", marks: "kept active" },
      { name: "a.md", marks: "kept" },
      EMPTY_SLOT,
    ]);
  });

  it("reorders kept entries by dragging them, the preview staying last", async () => {
    await click(app, await treeFile(app, "b.md"));
    // Rows are 26 px high: up past the middle of c.md's row, then back down past it.
    await dragBy(app, await openRow(app, "a.md"), -32);
    await waitOpenList(app, [
      { name: "a.md", marks: "kept" },
      { name: "c.md", marks: "kept" },
      { name: "b.md", marks: "preview active" },
    ]);
    await dragBy(app, await openRow(app, "a.md"), 32);
    await waitOpenList(app, [
      { name: "c.md", marks: "kept" },
      { name: "a.md", marks: "kept" },
      { name: "b.md", marks: "preview active" },
    ]);
    // The click that ends a drag opened nothing: b.md is still shown.
    await waitPanes(app, { main: file("b.md"), right: null });
  });

  it("keeps the preview when another file opens on the right; that one joins as kept", async () => {
    await click(app, await treeFile(app, "d.md"));
    await middleClick(app, await treeFile(app, "e.md"));
    await waitPanes(app, { main: file("d.md"), right: file("e.md") });
    await waitOpenList(app, [
      { name: "c.md", marks: "kept" },
      { name: "a.md", marks: "kept" },
      { name: "e.md", marks: "kept right" },
      { name: "d.md", marks: "preview active" },
    ]);
  });

  it("shows the entry that takes a closed file's place, and empties the pane with the last one", async () => {
    const close = async (name) => {
      const item = await app.driver.executeScript(
        `return [...document.querySelectorAll(".open-item")].find((li) => li.querySelector(".open-name").textContent === arguments[0])`,
        name,
      );
      // The close button shows while the pointer is over the entry.
      await app.driver.actions().move({ origin: item }).perform();
      await click(app, await item.findElement({ css: ".open-close" }));
    };
    await click(app, await openRow(app, "c.md"));
    await waitPanes(app, { main: file("c.md"), right: file("e.md") });
    await close("c.md");
    await waitPanes(app, { main: file("a.md"), right: file("e.md") });
    await waitOpenList(app, [
      { name: "a.md", marks: "kept active" },
      { name: "e.md", marks: "kept right" },
      EMPTY_SLOT,
    ]);

    // Closing the right pane's file closes the right pane.
    await close("e.md");
    await waitPanes(app, { main: file("a.md"), right: null });
    await close("a.md");
    await waitOpenList(app, [EMPTY_SLOT]);
    await waitPanes(app, { main: null, right: null });
    assert.ok(await app.driver.executeScript("return !!document.querySelector('.placeholder')"));
    assert.deepEqual(await panes(app), { main: null, right: null });
    for (const name of ["a.md", "c.md", "e.md"]) assert.ok(existsSync(file(name)));
  });
});

describe("the pane headers and the splitters", () => {
  let app;
  let base;
  let doc;
  const TEXT = "# Deep\n\nA file far down a long path.\n";
  withApp({
    name: "shell",
    files: {
      "a-folder-with-a-rather-long-name-for-a-folder/and-another-one-below-it/deep.md": TEXT,
      "other.md": "# Other\n",
    },
    started: async (run) => {
      ({ app, base } = run);
      doc = join(base, "a-folder-with-a-rather-long-name-for-a-folder/and-another-one-below-it/deep.md");
      await click(app, await row(app, ".tree-dir", "a-folder-with-a-rather-long-name-for-a-folder"));
      await click(app, await row(app, ".tree-dir", "and-another-one-below-it"));
      await click(app, await treeFile(app, "deep.md"));
      await waitPanes(app, { main: doc, right: null });
    },
  });

  const tool = (pane, title) =>
    app.driver.findElement({
      css: `.content > .pane${pane === "right" ? ".pane-right" : ":not(.pane-right)"} .pane-tool[title="${title}"]`,
    });

  it("shows the whole path from its end, keeping the path's own order", async () => {
    const path = await app.driver.executeScript(`
      const el = document.querySelector(".pane-header-path");
      return [el.textContent, getComputedStyle(el).direction];`);
    assert.deepEqual(path, [`\u2066${doc}\u2069`, "rtl"]);
  });

  it("copies the path and the whole text to the X clipboard, with a check mark for a moment", async () => {
    seedClipboard("before");
    const copyPath = await tool("main", "Copy Path");
    await click(app, copyPath);
    await waitClipboard(doc);
    await app.waitFor("return arguments[0].classList.contains('copied')", 5000, copyPath);
    await app.waitFor("return !arguments[0].classList.contains('copied')", 5000, copyPath);

    await click(app, await tool("main", "Copy as Markdown (whole file)"));
    await waitClipboard(TEXT);
  });

  it("opens the file on the right too, focuses the pane pressed in, and closes the right pane", async () => {
    await click(app, await tool("main", "Show this file in the right pane, side by side"));
    await waitPanes(app, { main: doc, right: doc });
    await waitOpenList(app, [
      {
        name: "a-folder-with-a-rather-long-name-for-a-folder/and-another-one-below-it/deep.md",
        marks: "kept active right",
      },
      EMPTY_SLOT,
    ]);
    // Two half-width headers too narrow for the path: each should show its end.
    console.log(`screenshot: ${await app.screenshot("shell-long-path")}`);
    const focused = () =>
      app.driver.executeScript(
        "return [...document.querySelectorAll('.content > .pane .pane-header')].map((h) => h.classList.contains('focused'))",
      );
    await click(app, await app.driver.findElement({ css: ".pane-right .markdown-body p" }));
    await app.waitFor(
      "return document.querySelector('.pane-right .pane-header').classList.contains('focused')",
    );
    assert.deepEqual(await focused(), [false, true]);
    await click(
      app,
      await app.driver.findElement({ css: ".content > .pane:not(.pane-right) .markdown-body p" }),
    );
    await app.waitFor(
      "return !document.querySelector('.pane-right .pane-header').classList.contains('focused')",
    );
    assert.deepEqual(await focused(), [true, false]);

    await click(app, await tool("right", "Close the right pane"));
    await waitPanes(app, { main: doc, right: null });
  });

  it("resizes with the splitters within their limits, and double-clicks back to the defaults", async () => {
    await middleClick(app, await treeFile(app, "other.md"));
    await waitPanes(app, { main: doc, right: join(base, "other.md") });
    const layout = () =>
      app.driver.executeScript(`
        const box = (sel) => document.querySelector(sel).getBoundingClientRect();
        const content = box(".content"), main = box(".content > .pane:not(.pane-right)"), right = box(".pane-right");
        // The sidebar's width without its right border, as the drag sets it.
        return { sidebar: document.querySelector(".sidebar").clientWidth, sidebarRight: box(".sidebar").right, contentLeft: content.left, contentWidth: content.width,
          main: main.width, rightLeft: right.left, mainRight: main.right, inner: window.innerWidth };`);
    const start = await layout();
    // The panes meet the sidebar's border and each other, with no bare strip between.
    assert.equal(start.contentLeft, start.sidebarRight);
    assert.equal(start.rightLeft, start.mainRight);

    const drag = async (selector, toX) => {
      const splitter = await app.driver.findElement({ css: selector });
      const rect = await splitter.getRect();
      const fromX = Math.round(rect.x + rect.width / 2);
      const y = Math.round(rect.y + rect.height / 2);
      await app.driver
        .actions()
        .move({ origin: splitter })
        .press()
        .move({ x: Math.round((fromX + toX) / 2), y, duration: 50 })
        .perform();
      const resizing = await app.driver.executeScript(
        "return document.body.classList.contains('pane-resizing')",
      );
      await app.driver.actions().move({ x: toX, y, duration: 50 }).release().perform();
      assert.equal(resizing, true, "the body carries pane-resizing while the splitter is held");
      assert.equal(await app.driver.executeScript("return document.body.className"), "");
    };
    const ratioOf = (l) => (l.main + 3) / l.contentWidth;
    const near = (actual, expected, what) =>
      assert.ok(Math.abs(actual - expected) < 0.01, `${what}: ${actual} ≠ ${expected}`);

    const pane = ".content > .pane-splitter";
    await drag(pane, Math.round(start.contentLeft + start.contentWidth * 0.3));
    near(ratioOf(await layout()), 0.3, "dragged ratio");
    await drag(pane, Math.round(start.contentLeft + 10));
    near(ratioOf(await layout()), 0.2, "ratio at its lower limit");
    await drag(pane, Math.round(start.contentLeft + start.contentWidth - 5));
    near(ratioOf(await layout()), 0.8, "ratio at its upper limit");
    await doubleClick(app, await app.driver.findElement({ css: pane }));
    await app.waitFor(
      `return Math.abs(document.querySelector(".content > .pane").getBoundingClientRect().width + 3 - document.querySelector(".content").getBoundingClientRect().width / 2) < 1`,
    );

    const side = ".sidebar-splitter";
    await drag(side, 400);
    assert.equal((await layout()).sidebar, 400);
    await drag(side, 100);
    assert.equal((await layout()).sidebar, 180);
    await drag(side, 1000);
    assert.equal((await layout()).sidebar, Math.min(480, Math.floor(start.inner * 0.4)));
    await doubleClick(app, await app.driver.findElement({ css: side }));
    await app.waitFor("return document.querySelector('.sidebar').clientWidth === 300");
  });
});

describe("paths on the command line", () => {
  let app;
  let base;
  withApp({
    name: "shell",
    files: {
      "folder/inside.md": "# Inside\n",
      "elsewhere/one.md": "# One\n",
      "elsewhere/two.md": "# Two\n",
      "elsewhere/notes.txt": "plain text\n",
    },
    paths: (folder) =>
      ["folder", "elsewhere/two.md", "elsewhere/gone.md", "elsewhere/notes.txt", "elsewhere/one.md"].map(
        (p) => join(folder, p),
      ),
    // Two of the five become roots: the folder and the one the kept files are in.
    ready: `return document.querySelectorAll('.tree-root').length >= 2`,
    started: (run) => ({ app, base } = run),
  });

  it("adds folders, opens Markdown files kept (their folder added), names the missing and skips the rest", async () => {
    await waitPanes(app, { main: join(base, "elsewhere/two.md"), right: null });
    await waitOpenList(app, [
      { name: "elsewhere/two.md", marks: "kept active" },
      { name: "elsewhere/one.md", marks: "kept" },
      EMPTY_SLOT,
    ]);
    const roots = await app.driver.executeScript(
      "return [...document.querySelectorAll('.tree-root')].map((b) => b.title)",
    );
    assert.deepEqual(roots, [join(base, "folder"), join(base, "elsewhere")]);
    const gone = join(base, "elsewhere/gone.md");
    await waitNotice(app, "error", `Not found: ${gone} · Skipped 1 non-Markdown item(s)`);
    // The terminal hears of it too, in one line of its own.
    const lines = app.stderr.split("\n").filter((line) => line.startsWith("lumvar: "));
    assert.deepEqual(lines, [`lumvar: cannot open '${gone}': No such file or directory (os error 2)`]);
  });
});
