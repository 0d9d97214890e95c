// The folder tree in the real window: expand all over a wide tree, the
// filter across two roots of the same name, dragging root rows, and removing
// roots with the panes that show their files.
import assert from "node:assert/strict";
import { existsSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { Key } from "selenium-webdriver";
import { withApp } from "../lib/fixture.js";
import {
  chooseMenuItem,
  click,
  contextMenu,
  dragBy,
  middleClick,
  row,
  treeFile,
  waitNotice,
  waitOpenList,
  waitPanes,
} from "./shell-support.js";

const pad = (n) => String(n).padStart(2, "0");

// 12 folders, each with 12 subfolders, each with one more below: 301 folders
// with the root, every one holding Markdown so none is hidden.
function wideFiles() {
  const files = { "top.md": "# top\n" };
  for (let i = 0; i < 12; i++) {
    for (let j = 0; j < 12; j++) {
      files[`d${pad(i)}/e${pad(j)}/f.md`] = "# f\n";
      files[`d${pad(i)}/e${pad(j)}/deep/g.md`] = "# g\n";
    }
  }
  return files;
}

/** The folders shown open, as paths relative to the root ("" for the root). */
function expandedFolders(app, base) {
  return app.driver.executeScript(
    `return [...document.querySelectorAll(".tree-root, .tree-dir")]
       .filter((b) => b.getAttribute("aria-expanded") === "true")
       .map((b) => b.title === arguments[0] ? "" : b.title.slice(arguments[0].length + 1));`,
    base,
  );
}

describe("expand all and collapse all on a tree of 301 folders", () => {
  let app;
  let base;
  withApp({ name: "wide", files: wideFiles(), started: (run) => ({ app, base } = run) });

  it("lists 150 folders, nearest levels first, and says the tree was cut", async () => {
    await treeFile(app, "top.md");
    assert.deepEqual(await expandedFolders(app, base), [""]);
    await click(app, await row(app, ".sidebar-tool", "Expand all folders", "title"));
    await waitNotice(app, "info", "Too many folders — expanded only part of the tree");
    await app.waitFor(
      "return !document.querySelector('.sidebar-tool[title=\"Expand all folders\"]').disabled",
    );

    const open = await expandedFolders(app, base);
    assert.equal(open.length, 150);
    const level = (n) => open.filter((p) => p !== "" && p.split("/").length === n);
    assert.equal(level(1).length, 12);
    // Breadth first: the second level is cut after 137 of its 144 folders, the third is not reached.
    const second = level(2);
    assert.equal(second.length, 137);
    assert.equal(second.at(-1), "d11/e04");
    assert.equal(level(3).length, 0);
    // Opened folders show their files.
    assert.ok(
      await app.driver.executeScript(
        `return !!document.querySelector('.tree-file[title^="${join(base, "d11/e04/f.md")} "]')`,
      ),
    );
  });

  it("collapses every folder, roots included, and opens again from the kept listings", async () => {
    await click(app, await row(app, ".sidebar-tool", "Collapse all folders", "title"));
    await app.waitFor("return document.querySelectorAll('.tree-row').length === 1");
    assert.deepEqual(await expandedFolders(app, base), []);
    await click(app, await row(app, ".tree-root", base.split("/").at(-1)));
    await treeFile(app, "top.md");
    // Only the root opened; its folders stay closed though they were listed before.
    assert.deepEqual(await expandedFolders(app, base), [""]);
  });
});

describe("two roots both named docs", () => {
  let app;
  let base;
  let docsA;
  let docsB;
  withApp({
    name: "shell",
    files: {
      "a/docs/notes/x.md": "# x in a\n",
      "a/docs/other.md": "# other\n",
      "b/docs/x-ray.md": "# x in b\n",
      "b/docs/later/z.md": "# z\n",
    },
    paths: (folder) => [join(folder, "a/docs"), join(folder, "b/docs")],
    started: (run) => {
      ({ app, base } = run);
      [docsA, docsB] = [join(base, "a/docs"), join(base, "b/docs")];
    },
  });

  const rootLabels = () =>
    app.driver.executeScript(
      "return [...document.querySelectorAll('.tree-root .tree-label')].map((l) => l.textContent)",
    );

  it("labels the roots by their parent folders", async () => {
    assert.deepEqual(await rootLabels(), ["docs (a)", "docs (b)"]);
  });

  it("filters by file name across both roots, naming each match by its root's label", async () => {
    const filter = await app.driver.findElement({ css: ".tree-filter" });
    await filter.sendKeys("x");
    await app.waitFor("return document.querySelector('.sidebar-note')?.textContent === '2 matches'");
    // Each match reads its name first, then its folder under the root's label.
    const shown = JSON.parse(
      await app.driver.executeScript(`
        return JSON.stringify([!!document.querySelector(".tree-roots"),
          [...document.querySelectorAll(".tree-children .tree-file")].map((row) => [
            row.querySelector(".tree-label").textContent,
            row.querySelector(".tree-detail").textContent.replace(/[\\u2066-\\u2069]/g, ""),
          ])]);`),
    );
    assert.deepEqual(shown, [
      false,
      [
        ["x.md", "docs (a)/notes"],
        ["x-ray.md", "docs (b)"],
      ],
    ]);

    await click(app, await treeFile(app, "x.md"));
    await waitPanes(app, { main: join(docsA, "notes/x.md"), right: null });
    await waitOpenList(app, [{ name: "docs (a)/notes/x.md", marks: "preview active" }]);
    // The header names the root by the same label and keeps the rest of the path apart.
    const header = await app.driver.executeScript(`
      const h = document.querySelector(".pane-header-path.split");
      return [h.querySelector(".pane-header-root").textContent, h.querySelector(".pane-header-rel").textContent];`);
    assert.deepEqual(header, ["docs (a)/", "\u2066notes/x.md\u2069"]);

    await filter.sendKeys("-r");
    await app.waitFor("return document.querySelector('.sidebar-note')?.textContent === '1 match'");
    // As a user clears it (WebDriver's own clear never tells the page).
    await filter.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
    // An empty filter shows the roots again at once.
    await app.waitFor("return !!document.querySelector('.tree-roots')");
    assert.deepEqual(await rootLabels(), ["docs (a)", "docs (b)"]);
  });

  it("toggles a root pressed and released within 4 px, and moves it when dragged 5 px or more", async () => {
    const rootRow = () => row(app, ".tree-root", "docs (a)");
    await dragBy(app, await rootRow(), 4);
    await app.waitFor(
      "return document.querySelector('.tree-root').getAttribute('aria-expanded') === 'false'",
    );

    // Dropping docs (a) past the middle of docs (b) (its row, a folder and a file) puts it last.
    const rows = await app.driver.executeScript(
      "return [...document.querySelectorAll('.tree-root-item')].map((li) => li.getBoundingClientRect().top)",
    );
    await dragBy(app, await rootRow(), Math.round(rows[1] - rows[0]) + 50);
    await app.waitFor(
      "return [...document.querySelectorAll('.tree-root .tree-label')].map((l) => l.textContent).join() === 'docs (b),docs (a)'",
    );
    assert.equal(
      await app.driver.executeScript(
        "return document.querySelector('.tree-root').getAttribute('aria-expanded')",
      ),
      "true",
      "the drag toggled nothing",
    );
    assert.equal(await app.driver.executeScript("return document.body.className"), "");
  });

  it("refreshes the open folders: new files appear, folders gone from disk go", async () => {
    await click(app, await row(app, ".tree-dir", "later"));
    await treeFile(app, "z.md");
    writeFileSync(join(docsB, "fresh.md"), "# fresh\n");
    rmSync(join(docsB, "later"), { recursive: true });
    await click(app, await row(app, ".sidebar-tool", "Refresh folders (re-scan expanded folders)", "title"));
    await treeFile(app, "fresh.md");
    const rows = await app.driver.executeScript(
      "return [...document.querySelectorAll('.tree-roots .tree-row .tree-label')].map((l) => l.textContent)",
    );
    assert.deepEqual(rows, ["docs (b)", "fresh.md", "x-ray.md", "docs (a)"]);
  });

  it("closes the pane of a removed root and drops its files from the list, touching nothing on disk", async () => {
    // docs (a) is closed after the drags above: open it and its notes folder.
    await click(app, await row(app, ".tree-root", "docs (a)"));
    await click(app, await row(app, ".tree-dir", "notes"));
    await click(app, await treeFile(app, "x.md"));
    await middleClick(app, await treeFile(app, "x-ray.md"));
    await waitPanes(app, { main: join(docsA, "notes/x.md"), right: join(docsB, "x-ray.md") });

    // The remove button shows while the pointer is over the root's row.
    const rootA = await row(app, ".tree-root", "docs (a)");
    await app.driver.actions().move({ origin: rootA }).perform();
    const remove = await app.driver.executeScript(
      "return arguments[0].parentElement.querySelector('.tree-root-remove')",
      rootA,
    );
    await click(app, remove);
    await waitPanes(app, { main: null, right: join(docsB, "x-ray.md") });
    await waitOpenList(app, [
      { name: "x-ray.md", marks: "kept right" },
      { empty: "(click a file to preview)" },
    ]);
    assert.deepEqual(await rootLabels(), ["docs"]);
    // The right pane beside the placeholder: no splitter between them, equal widths.
    const layout = await app.driver.executeScript(`
      const [main, right] = [...document.querySelectorAll(".content > .pane")].map((p) => p.getBoundingClientRect().width);
      return [document.querySelectorAll(".content > .pane-splitter").length, Math.abs(main - right) <= 1];`);
    assert.deepEqual(layout, [0, true]);

    await contextMenu(app, await row(app, ".tree-root", "docs"));
    await chooseMenuItem(app, "Remove Folder from List");
    await waitPanes(app, { main: null, right: null });
    await waitOpenList(app, [{ empty: "(click a file to preview)" }]);
    await app.waitFor(
      "return document.querySelector('.sidebar-tree .sidebar-note')?.textContent === 'Add a folder containing Markdown with “+”'",
    );
    for (const path of ["a/docs/notes/x.md", "a/docs/other.md", "b/docs/x-ray.md", "b/docs/fresh.md"]) {
      assert.ok(existsSync(join(base, path)), path);
    }
  });
});
