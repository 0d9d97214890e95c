// Back and forward in the main pane of the real window, over more files than
// the history keeps, and back to a file that was deleted meanwhile.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { withApp } from "../lib/fixture.js";
import { click, doubleClick, treeFile, waitNotice, waitOpenList, waitPanes } from "./shell-support.js";

const name = (n) => `f${String(n).padStart(2, "0")}.md`;

describe("the main pane's history", () => {
  let app;
  let base;
  const file = (n) => join(base, name(n));
  withApp({
    name: "shell",
    files: Object.fromEntries(Array.from({ length: 51 }, (_, n) => [name(n), `# File ${n}\n`])),
    started: (run) => ({ app, base } = run),
  });

  /** The main header's back and forward buttons: [enabled, enabled]. */
  const arrows = () =>
    app.driver.executeScript(`
      const tool = (title) => document.querySelector('.content > .pane:not(.pane-right) .pane-tool[title="' + title + '"]');
      return [!tool("Back (Ctrl+[)").disabled, !tool("Forward (Ctrl+])").disabled];`);
  const press = async (title) =>
    click(app, await app.driver.findElement({ css: `.pane-tool[title="${title}"]` }));

  it("goes back at most 49 steps after 51 files, then forward again", async () => {
    for (let n = 0; n < 51; n++) {
      await click(app, await treeFile(app, name(n)));
      await waitPanes(app, { main: file(n), right: null });
    }
    assert.deepEqual(await arrows(), [true, false]);

    // The oldest visit fell out: back walks from f50 down to f01.
    let steps = 0;
    while ((await arrows())[0]) {
      await press("Back (Ctrl+[)");
      steps += 1;
      await waitPanes(app, { main: file(50 - steps), right: null });
    }
    assert.equal(steps, 49);
    assert.deepEqual(await arrows(), [false, true]);
    // Each step loads its file as the preview, so the list holds that one file.
    await waitOpenList(app, [{ name: name(1), marks: "preview active" }]);

    await press("Forward (Ctrl+])");
    await press("Forward (Ctrl+])");
    await waitPanes(app, { main: file(3), right: null });
    assert.deepEqual(await arrows(), [true, true]);
  });

  it("drops the forward entries when a file is opened after going back", async () => {
    await click(app, await treeFile(app, name(40)));
    await waitPanes(app, { main: file(40), right: null });
    assert.deepEqual(await arrows(), [true, false]);
    await press("Back (Ctrl+[)");
    await waitPanes(app, { main: file(3), right: null });
  });

  it("moves back past a deleted file, reporting it and marking its entry missing", async () => {
    await doubleClick(app, await treeFile(app, name(20)));
    await click(app, await treeFile(app, name(21)));
    await waitOpenList(app, [
      { name: name(20), marks: "kept" },
      { name: name(21), marks: "preview active" },
    ]);
    rmSync(file(20));
    await press("Back (Ctrl+[)");
    await waitNotice(app, "error", "Cannot resolve path: No such file or directory (os error 2)");
    await waitOpenList(app, [
      { name: name(20), marks: "kept missing" },
      { name: name(21), marks: "preview active" },
    ]);
    // The pane keeps what it showed; the position moved to the deleted file all the same.
    await waitPanes(app, { main: file(21), right: null });
    assert.deepEqual(await arrows(), [true, true]);
    await press("Back (Ctrl+[)");
    await waitPanes(app, { main: file(3), right: null });
  });
});
