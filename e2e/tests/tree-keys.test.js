// The tree as a keyboard user and a reader with a mouse meet it: keys move
// through the rows, open and close folders, keep and preview files; a click
// on a file hands Page Down to the document; the filter names files first.
import assert from "node:assert/strict";
import { join } from "node:path";
import { describe, it } from "node:test";
import { filesInTree, withApp } from "../lib/fixture.js";
import { openList, panes } from "../lib/page.js";
import { clickButton, pressKeys, screenPointOf, until } from "../lib/screen.js";

const LONG = `# Long\n\n${Array.from({ length: 200 }, (_, i) => `Paragraph ${i} of a long read.\n`).join("\n")}`;

describe("the tree from the keyboard and after a click", () => {
  let app;
  let id;
  let base;
  const path = (rel) => join(base, "docs", rel);

  const focusedRow = () =>
    app.driver.executeScript(`
      const el = document.activeElement;
      return el && el.matches("button.tree-row") ? el.querySelector(".tree-label").textContent : null;`);
  const keys = async (...chords) => {
    await pressKeys(id, ...chords);
  };

  withApp({
    name: "treekeys",
    files: { "docs/a.md": "# A\n", "docs/long.md": LONG, "docs/sub/c.md": "# C\n" },
    paths: (folder) => [join(folder, "docs")],
    ready: filesInTree(2),
    window: true,
    started: (run) => ({ app, base, window: id } = run),
  });

  // Rows: docs ▸ sub, a.md, long.md (sub closed at first).
  it("moves, opens, closes, keeps and previews with the keys", async () => {
    await app.driver.executeScript("document.querySelector('button.tree-root').focus()");
    await keys("Down");
    assert.equal(await focusedRow(), "sub");
    await keys("Right");
    await app.waitFor("return document.querySelectorAll('.tree-file').length === 3");
    await keys("Right");
    assert.equal(await focusedRow(), "c.md", "Right on an open folder enters it");
    await keys("Left");
    assert.equal(await focusedRow(), "sub", "Left on a file goes to its folder");
    await keys("Left");
    await app.waitFor("return document.querySelectorAll('.tree-file').length === 2");
    assert.equal(await focusedRow(), "sub", "Left on an open folder closes it");
    await keys("End");
    assert.equal(await focusedRow(), "long.md");
    await keys("Up", "space");
    await until(async () => (await panes(app)).main?.path === path("a.md"), "Space to preview a.md");
    assert.equal(await focusedRow(), "a.md", "the focus stays in the tree");
    await keys("Return");
    await until(
      async () => (await openList(app)).some((e) => e.path === path("a.md") && !e.preview),
      "Enter to keep a.md",
    );
    await keys("Home");
    assert.equal(await focusedRow(), "docs");
  });

  it("after a click on a file, Page Down scrolls the document", async () => {
    const row = await app.driver.executeScript(
      "return [...document.querySelectorAll('.tree-file')].find((b) => b.textContent.includes('long.md'))",
    );
    await clickButton(1, await screenPointOf(app, row));
    await until(async () => (await panes(app)).main?.path === path("long.md"), "long.md in the main pane");
    await app.waitFor("return document.activeElement?.classList.contains('markdown-scroller')");
    await keys("Next");
    await app.waitFor(
      "return document.querySelector('.pane:not(.pane-right) .markdown-scroller').scrollTop > 100",
    );
  });
});
