// Keys, the mouse's side buttons and files dragged in from another program,
// all sent through the X server to the real window.
import assert from "node:assert/strict";
import { join } from "node:path";
import { describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { filesInTree, withApp } from "../lib/fixture.js";
import {
  noticeShown,
  openFromTree,
  openList,
  paneShows,
  panes,
  recordNotices,
  stored,
  storedWhen,
  treeRoots,
} from "../lib/page.js";
import {
  clickButton,
  pressKeys,
  screenPointOf,
  sleep,
  startFileDrag,
  until,
  windowInfo,
  x11,
} from "../lib/screen.js";

describe("commands from the keyboard, the mouse and drops", () => {
  let app;
  let id;
  let base;
  let docs;
  let notices;
  const doc = (name) => join(docs, name);

  const pointAt = (css) => screenPointOf(app, css);

  const overlays = () =>
    app.driver.executeScript(`
      return [...document.querySelectorAll(".drop-overlay")].map((o) =>
        o.classList.contains("pane-drop") ? (o.closest(".pane-right") ? "right" : "main") : "window");`);

  const files = {
    "loose/outside.md": "# Outside\n",
    "loose/picture.png": "not really",
    "extra/f.md": "# F\n",
  };
  for (const name of ["a", "b", "c", "d", "e"])
    files[`docs/${name}.md`] = `# Doc ${name}\n\nBody of ${name}.\n`;
  withApp({
    name: "commands",
    files,
    paths: (folder) => [join(folder, "docs")],
    ready: filesInTree(5),
    window: true,
    started: async (run) => {
      ({ app, base, window: id } = run);
      docs = join(base, "docs");
      notices = await recordNotices(app);
    },
  });

  it("Ctrl+B hides the sidebar and shows it again", async () => {
    const sidebarShown = () =>
      app.driver.executeScript("return !!document.querySelector('.sidebar:not([hidden])')");
    for (const expected of [false, true]) {
      await pressKeys(id, "ctrl+b");
      await until(async () => (await sidebarShown()) === expected, `the sidebar shown: ${expected}`);
    }
  });

  it("Ctrl+=, Ctrl+- and Ctrl+0 step the body text's size and store it", async () => {
    await openFromTree(app, doc("a.md"));
    await paneShows(app, "main", doc("a.md"), "Body of a.");
    const cases = [
      ["ctrl+equal", 1.1],
      ["ctrl+equal", 1.25],
      ["ctrl+minus", 1.1],
      ["ctrl+0", 1],
    ];
    for (const [key, scale] of cases) {
      await pressKeys(id, key);
      await storedWhen(app.dataDir, "settings.json", (s) => s.fontScale === scale, `fontScale ${scale}`);
      const shown = await app.driver.executeScript(`
        return [document.documentElement.style.getPropertyValue("--lumvar-body-font-scale"),
                getComputedStyle(document.querySelector(".markdown-body")).fontSize];`);
      assert.deepEqual(shown, [String(scale), `${16 * scale}px`], key);
    }
  });

  it("Ctrl+A selects the document or a field's text, Ctrl+Shift+C copies the file, Ctrl+O asks for a folder", async () => {
    const selected = () =>
      app.driver.executeScript(`
        const field = document.activeElement;
        return field?.tagName === "INPUT"
          ? ["field", field.value.slice(field.selectionStart, field.selectionEnd)]
          : ["page", getSelection().toString().trim()];`);
    await pressKeys(id, "ctrl+a");
    await until(
      async () => (await selected()).join() === "page,Doc a\n\nBody of a.",
      "the document selected",
    );

    const filter = await app.driver.findElement(By.css(".tree-filter"));
    await filter.click();
    await pressKeys(id, "b", "o", "d", "ctrl+a");
    await until(async () => (await selected()).join() === "field,bod", "the filter's text selected");
    await pressKeys(id, "BackSpace");
    await app.waitFor("return document.querySelectorAll('.tree-file').length === 5");

    await notices.clear();
    await app.driver.findElement(By.css(".markdown-body p")).click();
    await pressKeys(id, "ctrl+shift+c");
    await noticeShown(app, "info", "Copied as Markdown");
    assert.equal(x11("xclip", ["-o", "-selection", "clipboard"]), "# Doc a\n\nBody of a.\n");

    await pressKeys(id, "ctrl+o");
    const dialog = await until(
      () => x11("xdotool", ["search", "--onlyvisible", "--name", "^Add Folder$"]),
      "the dialog",
    );
    await pressKeys(dialog.split("\n")[0], "Escape");
    await until(
      () => !x11("xdotool", ["search", "--onlyvisible", "--name", "^Add Folder$"]),
      "the dialog to close",
    );
    assert.deepEqual(await treeRoots(app), [docs]);
  });

  it("Ctrl+[ / Ctrl+] and the side buttons move through the pane's history, never clicking", async () => {
    for (const name of ["b.md", "c.md"]) {
      await openFromTree(app, doc(name));
      await paneShows(app, "main", doc(name));
    }
    const overDocument = await pointAt(".markdown-body");
    // The side buttons over a tree row: a click there would open e.md.
    const overTreeRow = await pointAt(`.tree-file[title^="${doc("e.md")} ("]`);
    const steps = [
      [() => pressKeys(id, "ctrl+bracketleft"), "b.md"],
      [() => clickButton(8, overTreeRow), "a.md"],
      [() => clickButton(9, overDocument), "b.md"],
      [() => pressKeys(id, "ctrl+bracketright"), "c.md"],
      [() => clickButton(9, overTreeRow), "c.md"],
    ];
    for (const [step, name] of steps) {
      await step();
      await paneShows(app, "main", doc(name));
    }
    // Proving a negative: a side-button click that also opened e.md would show by now.
    await sleep(300);
    assert.equal((await panes(app)).main.path, doc("c.md"));
    assert.deepEqual(
      (await openList(app)).map((e) => e.path),
      [doc("c.md")],
    );
  });

  it("a drag over the window shows one overlay, and the drop adds folders, opens files and skips the rest", async () => {
    await notices.clear();
    const drag = await startFileDrag([
      join(base, "extra"),
      join(base, "loose", "outside.md"),
      join(base, "loose", "picture.png"),
    ]);
    await drag.moveTo(await pointAt(".markdown-body"));
    await until(async () => (await overlays()).join() === "window", "the window's overlay");
    await drag.drop();
    await noticeShown(app, "info", "Skipped 1 non-Markdown item(s)");
    assert.deepEqual(await overlays(), []);
    assert.deepEqual(await treeRoots(app), [docs, join(base, "extra"), join(base, "loose")]);
    await paneShows(app, "main", join(base, "loose", "outside.md"), "Outside");
    assert.deepEqual(await notices.seen(), [
      ["info", `Added the parent folder to the list: ${join(base, "loose")}`],
      ["info", "Skipped 1 non-Markdown item(s)"],
    ]);
    const list = await openList(app);
    // Opening the dropped file kept it and ended the preview of c.md.
    assert.deepEqual(
      list.map((e) => [e.path, e.preview, e.main]),
      [[join(base, "loose", "outside.md"), false, true]],
    );

    // The same folder again adds no second entry and opens nothing.
    const again = await startFileDrag([join(base, "extra")]);
    await again.moveTo(await pointAt(".markdown-body"));
    await until(async () => (await overlays()).length === 1, "the overlay");
    await again.drop();
    await until(async () => (await overlays()).length === 0, "the overlay to go");
    await until(again.sent, "the drop to be delivered");
    // Proving a negative: the delivered drop has no effect to wait for.
    await sleep(500);
    assert.deepEqual(await treeRoots(app), [docs, join(base, "extra"), join(base, "loose")]);
    assert.deepEqual(await openList(app), list);
  });

  it("with a right pane the overlay follows the pane under the pointer, and the drop opens there", async () => {
    await openFromTree(app, doc("b.md"), "middle");
    await paneShows(app, "right", doc("b.md"));
    const before = (await panes(app)).main.path;
    const drag = await startFileDrag([doc("c.md"), doc("d.md")]);
    await drag.moveTo(await pointAt(".content > .pane:not(.pane-right) .markdown-body"));
    await until(async () => (await overlays()).join() === "main", "the main pane's overlay");
    await drag.moveTo(await pointAt(".pane-right .markdown-body"));
    await until(async () => (await overlays()).join() === "right", "the right pane's overlay");
    await drag.drop();
    await paneShows(app, "right", doc("c.md"), "Body of c.");
    assert.deepEqual(await overlays(), []);
    assert.equal((await panes(app)).main.path, before);
    const listed = await openList(app);
    assert.deepEqual(
      listed.filter((e) => [doc("c.md"), doc("d.md")].includes(e.path)).map((e) => [e.path, e.preview]),
      [
        [doc("c.md"), false],
        [doc("d.md"), false],
      ],
    );
  });

  it("a drag carried back out leaves no overlay and opens nothing", async () => {
    const listed = await openList(app);
    const drag = await startFileDrag([doc("e.md")]);
    await drag.moveTo(await pointAt(".pane-right .markdown-body"));
    await until(async () => (await overlays()).length === 1, "the overlay");
    await drag.cancel();
    await until(async () => (await overlays()).length === 0, "the overlay to go");
    // Proving a negative: a drop wrongly made by the cancel would be asked for by now.
    await sleep(500);
    assert.equal(drag.sent(), false);
    assert.deepEqual(await openList(app), listed);
  });

  // Last: once no file is left, the press closes the window and Lumvar quits.
  it("Ctrl+W moves the right file into the main pane, closes files showing the next, then quits", async () => {
    await openFromTree(app, doc("a.md"), "double");
    await paneShows(app, "main", doc("a.md"));
    await openFromTree(app, doc("b.md"), "middle");
    await paneShows(app, "right", doc("b.md"));
    await app.driver.findElement(By.css(".content > .pane:not(.pane-right) .markdown-body")).click();

    await pressKeys(id, "ctrl+w");
    await until(async () => {
      const shown = await panes(app);
      return shown.right === null && shown.main?.path === doc("b.md");
    }, "b.md to move into the main pane");

    // Each press closes the shown file and shows the next one in the list.
    for (let left = (await openList(app)).length; left > 0; left -= 1) {
      const shown = (await panes(app)).main?.path;
      await pressKeys(id, "ctrl+w");
      await until(async () => !(await openList(app)).some((e) => e.path === shown), `${shown} to close`);
      const after = await openList(app);
      if (after.length > 0)
        await until(async () => (await panes(app)).main !== null, "the next file to show");
    }
    assert.equal((await panes(app)).main, null);
    assert.equal(windowInfo(id).mapped, true);

    await pressKeys(id, "ctrl+w");
    await until(() => !windowInfo(id).mapped, "the window to close");
    assert.equal(stored(app.dataDir, "settings.json").fontScale, 1);
  });
});
