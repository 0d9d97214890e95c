// Documents rewritten, removed and re-created by other programs while they
// are open: the real watcher, real child processes writing the files.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { filesInTree, withApp } from "../lib/fixture.js";
import {
  noticeShown,
  openFromList,
  openFromTree,
  openList,
  paneShows,
  panes,
  recordNotices,
  scrollAndSettle,
} from "../lib/page.js";
import { lumvarWindow, pressKeys, sleep, until } from "../lib/screen.js";

/** Another program replaces the file's text in place, as a shell redirection does. */
const rewrite = (path, text) => execFileSync("sh", ["-c", 'printf "%s" "$1" > "$2"', "sh", text, path]);
const remove = (path) => execFileSync("rm", [path]);
/** The same for a text too long to pass as an argument: the program reads it on its input. */
const rewriteLong = (path, text) => execFileSync("sh", ["-c", 'cat > "$1"', "sh", path], { input: text });

const STAMP = /^↻ reloaded \d{1,2}:\d{2}:\d{2}/;

const BIG_WORDS = "an agent writes its log while the reader follows along in the viewer".split(" ");
const BIG_PARAGRAPHS = 1500;
/** A paragraph of about 650 characters that differs from every other one by its number. */
const bigParagraph = (n) =>
  `Paragraph ${n}: ${Array.from({ length: 120 }, (_, i) => BIG_WORDS[(i * 5 + n) % BIG_WORDS.length]).join(" ")}.`;
/** About 1 MB: paragraphs, a heading every 50 and a code block every 30. */
function bigDocument() {
  const parts = ["# Big log", ""];
  for (let n = 1; n <= BIG_PARAGRAPHS; n++) {
    if (n % 50 === 0) parts.push(`## Part ${n / 50}`, "");
    parts.push(bigParagraph(n), "");
    if (n % 30 === 0) parts.push("```js", `const step = ${n};`, "```", "");
  }
  return parts.join("\n");
}

describe("reload on change", () => {
  let app;
  let base;
  let notices;
  const doc = (name) => join(base, "notes", name);
  const entry = async (path) => (await openList(app)).find((e) => e.path === path);

  /** Starts keeping the file-changed events the page hears; `heard()` gives their paths. */
  async function recordChanges() {
    await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      window.__changed = [];
      window.lumvar.listen("lumvar://file-changed", (path) => window.__changed.push(path)).then(() => done(true));`);
    return {
      heard: () => app.driver.executeScript("return window.__changed.slice()"),
      clear: () => app.driver.executeScript("window.__changed.length = 0"),
    };
  }

  const files = { "notes/big.md": bigDocument() };
  for (const name of ["a", "b", "c", "d"])
    files[`notes/${name}.md`] = `# ${name}\n\nFirst text of ${name}.\n`;
  withApp({
    name: "reload",
    files,
    paths: (folder) => [join(folder, "notes")],
    ready: filesInTree(5),
    started: async (run) => {
      ({ app, base } = run);
      notices = await recordNotices(app);
    },
  });

  it("a rewritten file re-renders in both panes showing it, stamped, soon after the write", async () => {
    await openFromTree(app, doc("a.md"), "double");
    await paneShows(app, "main", doc("a.md"), "First text of a.");
    await openFromTree(app, doc("a.md"), "middle");
    await paneShows(app, "right", doc("a.md"), "First text of a.");
    // The page notes when each version first appears in both panes.
    await app.driver.executeScript(`
      window.__seenAt = {};
      const check = () => {
        const bodies = [...document.querySelectorAll(".content > .pane .markdown-body")];
        const v = /Version (\\d+)/.exec(bodies[0]?.textContent ?? "")?.[1];
        if (v && bodies.length === 2 && bodies.every((b) => b.textContent.includes("Version " + v + "."))) {
          window.__seenAt[v] ??= Date.now();
        }
      };
      new MutationObserver(check).observe(document.querySelector(".content"), {
        childList: true, subtree: true, characterData: true });`);
    const delays = [];
    for (let version = 1; version <= 5; version++) {
      rewrite(doc("a.md"), `# a\n\nVersion ${version}.\n`);
      const written = Date.now();
      const seenAt = await app.waitFor("return window.__seenAt[arguments[0]]", 10000, String(version));
      delays.push(seenAt - written);
      const shown = await panes(app);
      assert.match(shown.main.reloaded, STAMP);
      assert.equal(shown.right.reloaded, shown.main.reloaded, "one stamp for both panes");
      // Spacing the writes as a tool saving now and then does: each is a burst of its own.
      await sleep(300);
    }
    console.log(`write → both panes re-rendered, ms: ${delays.join(", ")}`);
    // The watcher settles a burst for about 200 ms; the bound is wide for a loaded machine.
    for (const delay of delays) assert.ok(delay < 1500, `re-rendered ${delay} ms after the write`);
    assert.deepEqual(await notices.seen(), []);
  });

  it("a shown file deleted keeps its text and is marked missing; written again, it reloads", async () => {
    // The right pane is closed so only the main pane shows a.md.
    await app.driver.findElement(By.css(".pane-right .pane-close")).click();
    await until(async () => (await panes(app)).right === null, "the right pane to close");
    remove(doc("a.md"));
    await until(async () => (await entry(doc("a.md")))?.missing, "the missing mark");
    await noticeShown(app, "error", "The file was deleted or moved: a.md");
    assert.match((await panes(app)).main.text, /Version 5\./);
    // The mark stays in the header after the notice has gone.
    await app.waitFor(
      "return document.querySelector('.pane:not(.pane-right) .pane-header-missing')?.textContent === 'Deleted or moved'",
    );

    rewrite(doc("a.md"), "# a\n\nBack again.\n");
    await paneShows(app, "main", doc("a.md"), "Back again.");
    await until(async () => (await entry(doc("a.md")))?.missing === false, "the mark to clear");
    assert.equal(
      await app.driver.executeScript("return document.querySelector('.pane-header-missing')"),
      null,
    );
    assert.match((await panes(app)).main.reloaded, STAMP);
  });

  it("a listed file no pane shows is marked missing when deleted and cleared when re-created, silently", async () => {
    await openFromTree(app, doc("b.md"), "double");
    await paneShows(app, "main", doc("b.md"));
    await openFromList(app, doc("a.md"));
    await paneShows(app, "main", doc("a.md"), "Back again.");
    await notices.clear();
    remove(doc("b.md"));
    await until(async () => (await entry(doc("b.md")))?.missing, "the missing mark");
    rewrite(doc("b.md"), "# b\n\nRe-created.\n");
    await until(async () => (await entry(doc("b.md")))?.missing === false, "the mark to clear");
    assert.deepEqual(await notices.seen(), []);
    assert.equal((await panes(app)).main.path, doc("a.md"));
  });

  it("a 1 MB document with one paragraph rewritten shows the change, keeps the reader's place and the far blocks' nodes", async () => {
    await openFromTree(app, doc("big.md"), "double");
    await app.waitFor(
      `return [...document.querySelectorAll(".content > .pane .markdown-body > p")].length > ${BIG_PARAGRAPHS - 10}`,
      30000,
    );
    // The reader is at paragraph 600, 20 px into it; paragraph 1200 far below
    // carries a mark no render would give it.
    const place = `
      const body = document.querySelector(".content > .pane .markdown-body");
      const scroller = body.closest(".markdown-scroller");
      const block = [...body.querySelectorAll(":scope > p")].find((p) => p.textContent.startsWith("Paragraph 600:"));
      return JSON.stringify({
        offset: block.getBoundingClientRect().top - scroller.getBoundingClientRect().top,
        line: block.getAttribute("data-source-line"),
      });`;
    await scrollAndSettle(
      app,
      `const body = document.querySelector(".content > .pane .markdown-body");
       const scroller = body.closest(".markdown-scroller");
       const paragraphs = [...body.querySelectorAll(":scope > p")];
       const reader = paragraphs.find((p) => p.textContent.startsWith("Paragraph 600:"));
       scroller.scrollTop += reader.getBoundingClientRect().top - scroller.getBoundingClientRect().top + 20;
       paragraphs.find((p) => p.textContent.startsWith("Paragraph 1200:")).lumvarKept = true;
       return scroller;`,
    );
    const before = JSON.parse(await app.driver.executeScript(place));
    assert.ok(
      Math.abs(before.offset + 20) <= 1,
      `the reader starts 20 px into paragraph 600: ${before.offset}`,
    );

    // Paragraph 10, far above the reader, grows by a few lines.
    const longer = `Paragraph 10: rewritten by the agent, ${"with many more words than it had ".repeat(12)}end.`;
    rewriteLong(doc("big.md"), bigDocument().replace(bigParagraph(10), longer));
    // The new text, its mark, and all of the document in again.
    await app.waitFor(
      `const body = document.querySelector(".content > .pane .markdown-body");
       return !!body?.textContent.includes("rewritten by the agent") && !!body.querySelector("[data-change]") &&
         !document.querySelector(".content > .pane .pane-busy") &&
         body.querySelectorAll(":scope > p").length === ${BIG_PARAGRAPHS}`,
      20000,
    );
    await app.driver.executeAsyncScript("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))");
    const result = JSON.parse(
      await app.driver.executeScript(`
        const body = document.querySelector(".content > .pane .markdown-body");
        const far = [...body.querySelectorAll(":scope > p")].find((p) => p.textContent.startsWith("Paragraph 1200:"));
        return JSON.stringify({
          kept: far.lumvarKept === true,
          changes: [...body.querySelectorAll("[data-change]")].map((m) => [m.getAttribute("data-change"), m.textContent.slice(0, 30)]),
        });`),
    );
    assert.equal(result.kept, true, "the far paragraph keeps its node");
    assert.deepEqual(result.changes, [["changed", "Paragraph 10: rewritten by the"]]);
    const after = JSON.parse(await app.driver.executeScript(place));
    assert.equal(after.line, before.line, "no line was added or removed");
    assert.ok(
      Math.abs(after.offset - before.offset) <= 1,
      `the reader stays put: ${before.offset} → ${after.offset}`,
    );
  });

  it("a 1 MB document opened again paints the reader's place first, keeps it exactly as the rest goes in, and finds in all of it", async () => {
    await openFromTree(app, doc("big.md"), "double");
    await app.waitFor(
      `return [...document.querySelectorAll(".content > .pane .markdown-body > p")].length > ${BIG_PARAGRAPHS - 10}`,
      30000,
    );
    // The reader is 20 px into paragraph 1200, four fifths of the way down.
    await scrollAndSettle(
      app,
      `const body = document.querySelector(".content > .pane .markdown-body");
       const scroller = body.closest(".markdown-scroller");
       const reader = [...body.querySelectorAll(":scope > p")].find((p) => p.textContent.startsWith("Paragraph 1200:"));
       scroller.scrollTop += reader.getBoundingClientRect().top - scroller.getBoundingClientRect().top + 20;
       return scroller;`,
    );
    await openFromTree(app, doc("b.md"), "double");
    await paneShows(app, "main", doc("b.md"));
    // Every frame from here on: how many paragraphs the page has, and where paragraph 1200 is.
    await app.driver.executeScript(`
      window.__frames = [];
      const look = () => {
        const body = document.querySelector(".content > .pane .markdown-body");
        const scroller = body?.closest(".markdown-scroller");
        const reader = body && [...body.querySelectorAll(":scope > p")].find((p) => p.textContent.startsWith("Paragraph 1200:"));
        if (reader && reader.isConnected)
          window.__frames.push({
            paragraphs: body.querySelectorAll(":scope > p").length,
            offset: reader.getBoundingClientRect().top - scroller.getBoundingClientRect().top,
            busy: !!document.querySelector(".content > .pane .pane-busy"),
          });
        if (window.__frames.length < 2000) requestAnimationFrame(look);
      };
      requestAnimationFrame(look);`);
    const complete = () =>
      app.waitFor(
        `return !document.querySelector(".content > .pane .pane-busy") &&
          document.querySelectorAll(".content > .pane .markdown-body > p").length === ${BIG_PARAGRAPHS}`,
        30000,
      );
    await openFromTree(app, doc("big.md"), "double");
    await complete();
    // Ten frames painted with all of it in, which must keep the place too.
    await app.waitFor(
      `return window.__frames.length >= 2000 ||
         window.__frames.filter((f) => f.paragraphs === ${BIG_PARAGRAPHS} && !f.busy).length >= 10`,
    );
    const frames = await app.driver.executeScript("return JSON.stringify(window.__frames)").then(JSON.parse);
    assert.ok(frames.length > 0, "paragraph 1200 was painted");
    assert.ok(
      frames[0].paragraphs < BIG_PARAGRAPHS,
      `the first frame showed part of the document: ${frames[0].paragraphs} paragraphs`,
    );
    const moved = frames.filter((frame) => Math.abs(frame.offset + 20) > 1);
    assert.deepEqual(moved, [], "in every frame the reader is 20 px into paragraph 1200");

    // A search started while the rest is going in, where the top of the document arrives last.
    await openFromTree(app, doc("b.md"), "double");
    await paneShows(app, "main", doc("b.md"));
    await openFromTree(app, doc("big.md"), "double");
    const id = await lumvarWindow();
    await pressKeys(id, "ctrl+f", ..."paragraph".split(""), "space", "7", "colon");
    await complete();
    // The hits in the top of the document, which arrives last.
    const found = JSON.parse(
      await app.waitFor(`
        const pane = document.querySelector(".content > .pane");
        const marks = [...pane.querySelectorAll("mark.lumvar-search-hit")];
        return marks.length > 0 && JSON.stringify({
          count: pane.querySelector(".search-bar .search-count")?.textContent ?? null,
          marks: marks.map((m) => m.closest("p")?.textContent.slice(0, 12)),
        });`),
    );
    assert.deepEqual(found.marks, ["Paragraph 7:"], `the search covers the whole document: ${found.count}`);
    await pressKeys(id, "Escape");
  });

  it("a preview replaced by another leaves the watch set; an empty list watches nothing", async () => {
    const changes = await recordChanges();
    await openFromTree(app, doc("c.md"));
    await paneShows(app, "main", doc("c.md"));
    rewrite(doc("c.md"), "# c\n\nWatched while previewed.\n");
    await paneShows(app, "main", doc("c.md"), "Watched while previewed.");

    await openFromTree(app, doc("d.md"));
    await paneShows(app, "main", doc("d.md"));
    assert.equal(await entry(doc("c.md")), undefined);
    await changes.clear();
    rewrite(doc("c.md"), "# c\n\nNo longer watched.\n");
    rewrite(doc("d.md"), "# d\n\nStill watched.\n");
    await paneShows(app, "main", doc("d.md"), "Still watched.");
    // Proving a negative: an event for c.md, written first, would have come by now.
    await sleep(500);
    assert.deepEqual(await changes.heard(), [doc("d.md")]);

    // Closing every entry empties the watch set.
    for (let n = (await openList(app)).length; n > 0; n--) {
      const item = await app.driver.findElement(By.css(".open-item"));
      await app.driver.actions().move({ origin: item }).perform();
      await item.findElement(By.css(".open-close")).click();
      await until(async () => (await openList(app)).length === n - 1, "the entry to close");
    }
    await changes.clear();
    rewrite(doc("a.md"), "# a\n\nUnwatched.\n");
    rewrite(doc("d.md"), "# d\n\nUnwatched.\n");
    // Proving a negative: no event may come of either write.
    await sleep(1000);
    assert.deepEqual(await changes.heard(), []);
  });
});
