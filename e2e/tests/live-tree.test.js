// The tree follows the disk: files and folders other programs create, delete
// or rename in an open folder show up in the real window by themselves, one
// listing per burst, without the tree losing what is open, focused or scrolled.
import assert from "node:assert/strict";
import { mkdirSync, renameSync, unlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { withApp } from "../lib/fixture.js";
import { sleep, until } from "../lib/screen.js";
import { click, treeDir, treeFile } from "./shell-support.js";

// Longer than the host's debounce and a listing on a loaded machine; a check
// that nothing happened can only pass wrongly, never fail wrongly, if it is short.
const SETTLE_MS = 1500;

// Records every command the page sends through the bridge, with its path
// argument, by wrapping the message handler the bridge posts to.
const RECORD_CALLS = `
  const handler = window.webkit.messageHandlers.lumvar;
  const proto = Object.getPrototypeOf(handler);
  const post = proto.postMessage;
  window.__calls = [];
  proto.postMessage = function (message) {
    window.__calls.push(JSON.stringify([message.command, message.args]));
    return post.call(this, message);
  };`;

/** The calls of one command since the recording began, as their arguments. */
async function callsOf(app, command) {
  const calls = await app.driver.executeScript("return window.__calls.slice()");
  return calls
    .map((text) => JSON.parse(text))
    .filter(([name]) => name === command)
    .map(([, args]) => args);
}

const listingsOf = async (app, path) =>
  (await callsOf(app, "list_dir")).filter((a) => a.path === path).length;

/** The labels of the rows directly inside an open folder, in the order shown. */
function rowsIn(app, folder) {
  return app.driver.executeScript(
    `const button = [...document.querySelectorAll(".tree-root, .tree-dir")].find((b) => b.title === arguments[0]);
     const list = button?.closest("li")?.querySelector(":scope > .tree-children");
     return list ? [...list.children].map((li) => li.querySelector(".tree-label")?.textContent ?? li.textContent) : null;`,
    folder,
  );
}

async function waitRows(app, folder, test, what) {
  let rows;
  const check = async () => {
    rows = await rowsIn(app, folder);
    return rows && test(rows) && rows;
  };
  return until(check, what, 5000).catch((error) =>
    assert.fail(`${what}; the folder shows ${JSON.stringify(rows)} (${error.message})`),
  );
}

/** Waits until the last folder set sent to the host satisfies `test`. */
async function waitWatched(app, test) {
  await app.waitFor(
    `const sets = window.__calls.map((t) => JSON.parse(t)).filter(([name]) => name === "watch_dirs");
     return sets.length > 0 && arguments[0].every((p) => sets.at(-1)[1].paths.includes(p) === arguments[1]);`,
    5000,
    ...test,
  );
}

describe("the tree follows the disk", () => {
  let app;
  let base;
  const filler = {};
  // Enough rows above the open folders for the tree to scroll.
  for (let i = 0; i < 60; i++) filler[`f${String(i).padStart(2, "0")}.md`] = "# filler\n";

  withApp({
    name: "shell",
    files: {
      ...filler,
      "notes/a.md": "# a\n",
      "notes/c.md": "# c\n",
      "burst/seed.md": "# seed\n",
      "closed/c.md": "# c\n",
    },
    started: async (run) => {
      ({ app, base } = run);
      await treeFile(app, "f00.md");
      await app.driver.executeScript(RECORD_CALLS);
      for (const name of ["notes", "burst", "closed"]) await click(app, await treeDir(app, name));
      await waitWatched(app, [[base, join(base, "notes"), join(base, "burst"), join(base, "closed")], true]);
    },
  });

  it("a new file appears in sorted place by itself, a renamed one moves, a deleted one goes", async () => {
    const notes = join(base, "notes");
    const burst = join(base, "burst");
    const before = await listingsOf(app, notes);
    const burstBefore = await listingsOf(app, burst);
    writeFileSync(join(notes, "b.md"), "# b\n");
    await waitRows(
      app,
      notes,
      (r) => r.join() === "a.md,b.md,c.md",
      "b.md should appear between a.md and c.md",
    );
    // Only the changed folder was listed again: the watcher did it, not a refresh of the whole tree.
    assert.equal(await listingsOf(app, notes), before + 1);
    assert.equal(await listingsOf(app, burst), burstBefore);

    renameSync(join(notes, "b.md"), join(notes, "d.md"));
    await waitRows(
      app,
      notes,
      (r) => r.join() === "a.md,c.md,d.md",
      "the renamed file should move to d.md's place",
    );
    unlinkSync(join(notes, "d.md"));
    await waitRows(app, notes, (r) => r.join() === "a.md,c.md", "the deleted file should go");
    // Other files do not make rows.
    writeFileSync(join(notes, "log.txt"), "x");
    // Proving a negative: no row may come of it.
    await sleep(SETTLE_MS);
    assert.deepEqual(await rowsIn(app, notes), ["a.md", "c.md"]);
  });

  it("with empty folders hidden, a folder shows once it holds Markdown and goes when it holds none", async () => {
    mkdirSync(join(base, "made/deeper"), { recursive: true });
    writeFileSync(join(base, "made/deeper/x.md"), "# x\n");
    await waitRows(app, base, (r) => r.includes("made"), "a new folder holding Markdown should appear");
    await app.screenshot("live-tree-new-folder");

    // A folder created empty stays hidden; the Markdown file written into it
    // later, long after the folder itself, brings it in.
    mkdirSync(join(base, "later"));
    // Proving a negative: the empty folder must not show.
    await sleep(SETTLE_MS);
    assert.ok(!(await rowsIn(app, base)).includes("later"), "an empty folder should stay hidden");
    writeFileSync(join(base, "later/first.md"), "# first\n");
    await waitRows(
      app,
      base,
      (r) => r.includes("later"),
      "the folder should appear with its first Markdown file",
    );
    unlinkSync(join(base, "later/first.md"));
    await waitRows(
      app,
      base,
      (r) => !r.includes("later"),
      "the folder should go with its last Markdown file",
    );
  });

  it("a burst of 500 new files is one listing, and all of them appear", async () => {
    const burst = join(base, "burst");
    const before = await listingsOf(app, burst);
    for (let i = 0; i < 500; i++) writeFileSync(join(burst, `b${String(i).padStart(3, "0")}.md`), "# b\n");
    // A listing holds 500 entries at most: the 500 new files sort before seed.md.
    const rows = await waitRows(app, burst, (r) => r.includes("b499.md"), "all 500 files should appear");
    assert.equal(rows.filter((r) => /^b\d{3}\.md$/.test(r)).length, 500);
    // Proving a negative: a second listing for the same burst would have come by now.
    await sleep(SETTLE_MS);
    assert.equal(await listingsOf(app, burst), before + 1, "the burst should cause one listing");
  });

  it("open folders, focus and what the tree shows where stay through a change above the view", async () => {
    const notes = join(base, "notes");
    const c = await row(app, notes, "c.md");
    // The view is scrolled down to the files below the open folders; the
    // change lands above it.
    await app.driver.executeScript(
      `arguments[0].focus({ preventScroll: true });
       const scroller = document.querySelector(".sidebar-scroll");
       scroller.scrollTop = scroller.scrollHeight - scroller.clientHeight - 200;`,
      c,
    );
    const view = async () =>
      JSON.parse(
        await app.driver.executeScript(
          `const scroller = document.querySelector(".sidebar-scroll");
           const top = scroller.getBoundingClientRect().top;
           const first = [...document.querySelectorAll(".sidebar-tree .tree-row")]
             .find((r) => r.getBoundingClientRect().bottom > top);
           return JSON.stringify({
             open: [...document.querySelectorAll(".tree-root, .tree-dir")]
               .filter((b) => b.getAttribute("aria-expanded") === "true").map((b) => b.title),
             focus: document.activeElement.textContent.trim(),
             first: first.textContent.trim(),
             at: Math.round(first.getBoundingClientRect().top - top),
           });`,
        ),
      );
    const before = await view();
    assert.match(before.first, /f\d\d\.md/);
    writeFileSync(join(notes, "b2.md"), "# b2\n");
    await waitRows(app, notes, (r) => r.includes("b2.md"), "b2.md should appear");
    assert.deepEqual(await view(), before);
  });

  it("the filter's results follow the disk while they are shown", async () => {
    const filter = await app.driver.findElement({ css: ".tree-filter" });
    await filter.sendKeys("zeta");
    await app.waitFor(
      "return document.querySelector('.sidebar-tree .sidebar-note')?.textContent.startsWith('0 ')",
    );
    writeFileSync(join(base, "notes/zeta.md"), "# zeta\n");
    // A result row reads name first, its folder after it.
    const found = await treeFile(app, "zeta.md");
    const folder = await app.driver.executeScript(
      "return arguments[0].querySelector('.tree-detail').textContent.replace(/[\\u2066-\\u2069]/g, '')",
      found,
    );
    assert.equal(folder, "notes");
    await app.driver.executeScript(
      `const input = document.querySelector(".tree-filter");
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "");
       input.dispatchEvent(new Event("input", { bubbles: true }));`,
    );
    await treeDir(app, "notes");
  });

  it("a collapsed folder is no longer watched", async () => {
    const closed = join(base, "closed");
    await click(app, await treeDir(app, "closed"));
    await waitWatched(app, [[closed], false]);
    const before = await listingsOf(app, closed);
    writeFileSync(join(closed, "new.md"), "# new\n");
    // Proving a negative: no listing may come of it.
    await sleep(SETTLE_MS);
    assert.equal(await listingsOf(app, closed), before, "a change in a collapsed folder should list nothing");
  });
});

/** A row inside an open folder by its label. */
async function row(app, folder, label) {
  return app.driver.executeScript(
    `const button = [...document.querySelectorAll(".tree-root, .tree-dir")].find((b) => b.title === arguments[0]);
     return [...button.closest("li").querySelectorAll(":scope > .tree-children > li .tree-row")]
       .find((r) => r.textContent.trim().endsWith(arguments[1])) ?? null;`,
    folder,
    label,
  );
}
