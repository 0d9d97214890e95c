// The window comes back as it was left: the app is started again and again
// on one data folder, and each start is checked against what was done before.
import assert from "node:assert/strict";
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { fixtureTree, removeFolders, tempFolder } from "../lib/fixture.js";
import { launch } from "../lib/harness.js";
import {
  noticeShown,
  openFromTree,
  openList,
  paneShows,
  panes,
  stored,
  storedWhen,
  treeRoots,
} from "../lib/page.js";
import { lumvarWindow, mouseDrag, screenPointOf, sleep, until, windowInfo, x11 } from "../lib/screen.js";

/** What the restore leaves on screen once it is over. */
const layoutOf = (app) =>
  app.driver.executeScript(`
    const heading = (css) => document.querySelector(css + " .sidebar-heading-button");
    return {
      sidebarWidth: document.querySelector(".sidebar")?.style.width ?? null,
      treeOpen: heading(".sidebar-tree")?.getAttribute("aria-expanded") ?? null,
      openFilesTitle: document.querySelector(".sidebar-heading-title")?.textContent ?? null,
      mainFlex: document.querySelector(".content > .pane:not(.pane-right)")?.style.flex ?? "",
    };`);

async function openSettings(app) {
  await app.driver.findElement(By.css(".sidebar-footer .sidebar-tool")).click();
  await app.waitFor("return !!document.querySelector('.settings-modal')");
}

describe("session and settings across restarts", () => {
  let base;
  let dataDir;
  let app;
  let saved;
  const notes = (name) => join(base, "notes", name);
  const gone = (name) => join(base, "gone", name);
  const start = async (paths = []) => {
    await stop();
    app = await launch({ paths, dataDir });
    await app.waitFor("return !!document.querySelector('.sidebar')", 20000);
  };
  async function stop() {
    await app?.quit();
    app = null;
  }

  before(() => {
    base = fixtureTree(
      {
        "notes/a.md": "# A\n\nText of a.\n",
        "notes/b.md": "# B\n\nText of b.\n",
        "notes/c.md": "# C\n\nText of c.\n",
        "gone/x.md": "# X\n\nText of x.\n",
        "outside/loose.md": "# Loose\n\nA file from the terminal.\n",
      },
      "session",
    );
    dataDir = tempFolder("session-data");
  });
  after(async () => {
    await stop();
    removeFolders(base, dataDir);
  });

  it("brings back folders, open files, panes, layout, language and window placement", async () => {
    await start([join(base, "notes"), join(base, "gone")]);
    await app.waitFor("return document.querySelectorAll('.tree-root').length === 2", 20000);
    await openFromTree(app, notes("a.md"), "double");
    await paneShows(app, "main", notes("a.md"));
    await openFromTree(app, gone("x.md"), "double");
    await paneShows(app, "main", gone("x.md"));
    await openFromTree(app, notes("c.md"), "middle");
    await paneShows(app, "right", notes("c.md"));
    await openFromTree(app, notes("b.md"));
    await paneShows(app, "main", notes("b.md"));

    const sidebarEdge = await screenPointOf(app, ".sidebar-splitter");
    await mouseDrag(sidebarEdge, { x: sidebarEdge.x + 60, y: sidebarEdge.y });
    const paneEdge = await screenPointOf(app, ".content > .pane-splitter");
    await mouseDrag(paneEdge, { x: paneEdge.x - 120, y: paneEdge.y });
    await app.driver.findElement(By.css(".sidebar-tree .sidebar-heading-button")).click();
    await openSettings(app);
    await app.driver.findElement(By.css("#settings-language option[value='ja']")).click();
    await app.driver.findElement(By.css(".settings-header .pane-tool")).click();

    assert.equal(stored(dataDir, "settings.json").window, undefined, "no placement before the window moved");
    const id = await lumvarWindow();
    x11("xdotool", ["windowsize", id, "1100", "760"]);
    x11("xdotool", ["windowmove", id, "40", "30"]);

    saved = await storedWhen(
      dataDir,
      "session.json",
      (s) => s.rightFile === notes("c.md") && s.previewFile === notes("b.md") && s.collapsedSections.tree,
      "the panes and the collapsed tree",
    );
    assert.deepEqual(
      {
        roots: saved.roots,
        openFiles: saved.openFiles,
        previewFile: saved.previewFile,
        currentFile: saved.currentFile,
        rightFile: saved.rightFile,
        collapsedSections: saved.collapsedSections,
      },
      {
        roots: [join(base, "notes"), join(base, "gone")],
        openFiles: [notes("a.md"), gone("x.md"), notes("c.md")],
        previewFile: notes("b.md"),
        currentFile: notes("b.md"),
        rightFile: notes("c.md"),
        collapsedSections: { openFiles: false, tree: true },
      },
    );
    assert.ok(Math.abs(saved.sidebarWidth - 360) <= 5, `sidebar width ${saved.sidebarWidth}`);
    assert.ok(saved.paneRatio > 0.2 && saved.paneRatio < 0.45, `pane ratio ${saved.paneRatio}`);
    const settings = await storedWhen(dataDir, "settings.json", (s) => s.window, "the window's placement");
    assert.deepEqual([settings.locale, settings.window], ["ja", { x: 40, y: 30, width: 1100, height: 760 }]);
    await stop();

    await start();
    await paneShows(app, "right", notes("c.md"), "Text of c.");
    await paneShows(app, "main", notes("b.md"), "Text of b.");
    assert.deepEqual(
      (await openList(app)).map((e) => [e.path, e.preview, e.main, e.right]),
      [
        [notes("a.md"), false, false, false],
        [gone("x.md"), false, false, false],
        [notes("c.md"), false, false, true],
        [notes("b.md"), true, true, false],
      ],
    );
    const { mainFlex, ...layout } = await layoutOf(app);
    // The main pane's basis is "0 0 calc(R% - 3px)", R the ratio as a percentage.
    const share = Number(/^0 0 calc\(([\d.]+)% - 3px\)$/.exec(mainFlex)?.[1]) / 100;
    assert.ok(Math.abs(share - saved.paneRatio) < 1e-5, `the main pane's basis ${mainFlex}`);
    assert.deepEqual(layout, {
      sidebarWidth: `${saved.sidebarWidth}px`,
      treeOpen: "false",
      openFilesTitle: "開いているファイル",
    });
    console.log(`restored window: ${await app.screenshot("session-restored")}`);
    const placed = windowInfo(await lumvarWindow());
    assert.deepEqual([placed.x, placed.y, placed.width, placed.height], [40, 30, 1100, 760]);
    await app.driver.findElement(By.css(".sidebar-tree .sidebar-heading-button")).click();
    await until(async () => (await treeRoots(app)).length === 2, "the tree");
    assert.deepEqual(await treeRoots(app), [join(base, "notes"), join(base, "gone")]);
    await stop();
  });

  it("a saved folder that is gone is reported and left out with its files", async () => {
    rmSync(join(base, "gone"), { recursive: true });
    await start();
    await noticeShown(
      app,
      "error",
      "フォルダを復元できません: Cannot open folder: No such file or directory (os error 2)",
    );
    await paneShows(app, "main", notes("b.md"), "Text of b.");
    assert.deepEqual(
      (await openList(app)).map((e) => e.path),
      [notes("a.md"), notes("c.md"), notes("b.md")],
    );
    assert.equal((await panes(app)).right.path, notes("c.md"));
    await app.driver.findElement(By.css(".sidebar-tree .sidebar-heading-button")).click();
    await until(async () => (await treeRoots(app)).length > 0, "the tree");
    assert.deepEqual(await treeRoots(app), [join(base, "notes")]);
    await storedWhen(dataDir, "session.json", (s) => s.roots.length === 1, "one folder");
    await stop();
  });

  it("a file named on the command line joins the restored window, adding its folder", async () => {
    const loose = join(base, "outside", "loose.md");
    await start([loose]);
    await paneShows(app, "main", loose, "A file from the terminal.");
    await noticeShown(app, "info", `親フォルダを一覧に追加しました: ${join(base, "outside")}`);
    assert.deepEqual(
      (await openList(app)).map((e) => [e.path, e.preview]),
      [
        [notes("a.md"), false],
        [notes("c.md"), false],
        [loose, false],
      ],
    );
    assert.deepEqual(await treeRoots(app), [join(base, "notes"), join(base, "outside")]);
    await storedWhen(dataDir, "session.json", (s) => s.currentFile === loose, "the handed-over file");
  });

  it("with session saving off the next start is clean, keeps the language and leaves the old session alone", async () => {
    await openSettings(app);
    // The row by its own words (the app speaks Japanese here), not by its place.
    await app.driver
      .findElement(
        By.xpath("//label[contains(@class,'settings-check')][.//text()='セッションを保存・復元する']//input"),
      )
      .click();
    await storedWhen(dataDir, "settings.json", (s) => s.saveSession === false, "saveSession off");
    await stop();
    const session = readFileSync(join(dataDir, "session.json"), "utf8");

    await start();
    await app.waitFor("return !!document.querySelector('.open-slot-empty')");
    // Proving a negative: a restore that should not happen would have shown by now.
    await sleep(1000);
    assert.deepEqual(await openList(app), []);
    assert.deepEqual(await treeRoots(app), []);
    assert.deepEqual(await panes(app), { main: null, right: null });
    assert.deepEqual(await layoutOf(app), {
      sidebarWidth: "300px",
      treeOpen: "true",
      openFilesTitle: "開いているファイル",
      mainFlex: "",
    });
    assert.equal(readFileSync(join(dataDir, "session.json"), "utf8"), session);
    await stop();
  });

  it("with session saving off, a language kept only in the session still applies", async () => {
    writeFileSync(join(dataDir, "settings.json"), JSON.stringify({ version: 1, saveSession: false }));
    writeFileSync(
      join(dataDir, "session.json"),
      JSON.stringify({ version: 1, roots: [join(base, "notes")], locale: "ja", sidebarWidth: 400 }),
    );
    await start();
    await app.waitFor(
      "return document.querySelector('.sidebar-heading-title')?.textContent === '開いているファイル'",
    );
    // Proving a negative: folders the session should not bring back would have shown by now.
    await sleep(500);
    assert.deepEqual(await treeRoots(app), []);
    assert.equal((await layoutOf(app)).sidebarWidth, "300px");
    await stop();
  });
});
