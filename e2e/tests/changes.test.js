// What a reload changed, marked in the document: another process rewrites
// files while they are shown or only listed; the real watcher, the real
// window, the menu's keys pressed on the window.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { filesInTree, startApp, withApp } from "../lib/fixture.js";
import {
  animationsDone,
  openFromList,
  openFromTree,
  openList,
  paneShows,
  scrollAndSettle,
  useScheme,
} from "../lib/page.js";
import { pressKeys, until } from "../lib/screen.js";

/** Another program replaces the file's text in place, as a shell redirection does. */
const rewrite = (path, text) => execFileSync("sh", ["-c", 'printf "%s" "$1" > "$2"', "sh", text, path]);

const para = (name, n) =>
  `Paragraph ${n} of ${name}: enough words to wrap across the line so the page is long enough to scroll well past one screen.`;
const section = (name, paragraphs = 4) =>
  [`## ${name}`, "", ...Array.from({ length: paragraphs }, (_, n) => [para(name, n), ""]).flat()].join("\n");
// Enough after the changes that neither the reader nor a centred mark sits at the document's end.
const TAIL = Array.from({ length: 6 }, (_, i) => section(`Later ${i + 1}`)).join("\n");
const TABLE = ["| Key | Value |", "|---|---|", "| alpha | 1 |", "| beta | 2 |", "| gamma | 3 |", ""].join(
  "\n",
);

const BEFORE = [
  "# Report",
  "",
  section("Start"),
  section("Middle"),
  TABLE,
  section("Doomed"),
  section("End"),
  TAIL,
].join("\n");
const AFTER = [
  "# Report",
  "",
  section("Start"),
  "A paragraph another program inserted.",
  "",
  section("Middle"),
  TABLE.replace("| beta | 2 |", "| beta | 20 |"),
  section("End"),
  TAIL,
].join("\n");

/** The marks in the main pane, in document order: kind and the start of their text. */
const MARKS = `
  const body = document.querySelector(".content > .pane:not(.pane-right) .markdown-body");
  return JSON.stringify([...body.querySelectorAll("[data-change]")].map((m) => ({
    kind: m.getAttribute("data-change"),
    text: m.textContent.trim().slice(0, 30),
    current: m.classList.contains("lumvar-change-current"),
    label: m.getAttribute("aria-label") ?? m.getAttribute("aria-description"),
  })));`;

/** The block at the scroller's top edge and how far into it the edge lies. */
const PLACE = `
  const scroller = document.querySelector(".content > .pane:not(.pane-right) .markdown-scroller");
  const top = scroller.getBoundingClientRect().top;
  const blocks = [...scroller.querySelectorAll(".markdown-body > [data-source-line]")];
  const block = blocks.find((b) => b.getBoundingClientRect().bottom > top);
  return JSON.stringify({ text: block.textContent.slice(0, 40), offset: top - block.getBoundingClientRect().top });`;

describe("marks of what a reload changed", () => {
  let app;
  let base;
  let windowId;
  const doc = (name) => join(base, "notes", name);
  const marks = async () => JSON.parse(await app.driver.executeScript(MARKS));
  const place = async () => JSON.parse(await app.driver.executeScript(PLACE));
  const count = () =>
    app.driver.executeScript(
      "return document.querySelector('.content > .pane:not(.pane-right) .pane-changes-count')?.textContent ?? null",
    );
  const current = async () => (await marks()).findIndex((m) => m.current);

  withApp({
    name: "changes",
    files: {
      "notes/report.md": BEFORE,
      "notes/other.md": "# Other\n\nThe first words of other.\n",
    },
    paths: (folder) => [join(folder, "notes")],
    ready: filesInTree(2),
    window: true,
    started: (run) => ({ app, base, window: windowId } = run),
  });

  it("marks one added, one changed and one removed block after a rewrite, and the reader stays put", async () => {
    await openFromTree(app, doc("report.md"), "double");
    await paneShows(app, "main", doc("report.md"), "Paragraph 0 of Start");
    // The reader is below all three edits; the first step then wraps to the first mark.
    await scrollAndSettle(
      app,
      `const scroller = document.querySelector(".content > .pane:not(.pane-right) .markdown-scroller");
       const block = [...scroller.querySelectorAll("p")].find((p) => p.textContent.startsWith("Paragraph 1 of Later 2"));
       scroller.scrollTop += block.getBoundingClientRect().top - scroller.getBoundingClientRect().top + 7;
       return scroller;`,
    );
    const before = await place();
    assert.match(before.text, /^Paragraph 1 of Later 2/);

    rewrite(doc("report.md"), AFTER);
    await until(async () => (await marks()).length === 3, "three marks");
    const found = await marks();
    assert.deepEqual(
      found.map(({ kind, label }) => [kind, label]),
      [
        ["added", "Added"],
        ["changed", "Changed"],
        ["removed", "Removed"],
      ],
    );
    assert.equal(found[0].text, "A paragraph another program in");
    // The edited row's table is the changed block.
    assert.match(found[1].text, /^Key/);
    assert.equal(await count(), "3 changes");
    const after = await place();
    assert.equal(after.text, before.text, "the same block at the top");
    assert.ok(Math.abs(after.offset - before.offset) <= 2, `offset ${before.offset} → ${after.offset}`);
    // The wedge stands where the deleted section was: before the section that followed it.
    const next = await app.driver.executeScript(
      "return document.querySelector('.markdown-body [data-change=removed]').nextElementSibling.textContent",
    );
    assert.equal(next, "End");
  });

  it("steps through the marks with the View menu's keys, in order, wrapping, each centred", async () => {
    const seen = [];
    for (let step = 0; step < 4; step++) {
      await pressKeys(windowId, "alt+Down");
      await until(async () => (await current()) === step % 3, `mark ${step % 3} to be current`);
      seen.push((await marks())[step % 3].kind);
      if (step === 1) {
        const offCentre = await app.driver.executeScript(`
          const scroller = document.querySelector(".content > .pane:not(.pane-right) .markdown-scroller");
          const mark = document.querySelector(".lumvar-change-current").getBoundingClientRect();
          const box = scroller.getBoundingClientRect();
          return Math.abs(mark.top + mark.height / 2 - (box.top + scroller.clientHeight / 2));`);
        assert.ok(offCentre <= 2, `the changed block is ${offCentre} px off the centre`);
      }
    }
    assert.deepEqual(seen, ["added", "changed", "removed", "added"]);
    await pressKeys(windowId, "alt+Up");
    await until(async () => (await current()) === 2, "the previous step to wrap to the last mark");
  });

  it("clears the marks on Escape, without moving the page", async () => {
    const top = await app.driver.executeScript(
      "return document.querySelector('.content > .pane:not(.pane-right) .markdown-scroller').scrollTop",
    );
    await pressKeys(windowId, "Escape");
    await until(async () => (await marks()).length === 0, "the marks to go");
    assert.equal(await count(), null);
    assert.equal(
      await app.driver.executeScript(
        "return document.querySelector('.content > .pane:not(.pane-right) .markdown-scroller').scrollTop",
      ),
      top,
    );
    assert.equal(
      await app.driver.executeScript("return document.querySelectorAll('.lumvar-word-change').length"),
      0,
    );
  });

  it("puts a dot on a listed file that changed unseen, and shows its changes when it is opened", async () => {
    await openFromTree(app, doc("other.md"), "double");
    await paneShows(app, "main", doc("other.md"), "The first words of other.");
    await openFromList(app, doc("report.md"));
    await paneShows(app, "main", doc("report.md"));
    rewrite(doc("other.md"), "# Other\n\nThe first words of other, and more.\n\nA second paragraph.\n");
    const dot = `return !!document.querySelector('.open-row[title="${doc("other.md")}"] .open-changed-dot')`;
    await app.waitFor(dot, 10000);
    assert.equal((await openList(app)).find((e) => e.path === doc("other.md"))?.main, false);

    await openFromList(app, doc("other.md"));
    await paneShows(app, "main", doc("other.md"), "A second paragraph.");
    await until(async () => (await marks()).length === 2, "the marks of the unseen change");
    assert.deepEqual(
      (await marks()).map((m) => m.kind),
      ["changed", "added"],
    );
    assert.deepEqual(
      await app.driver.executeScript(
        "return [...document.querySelectorAll('.markdown-body ins.lumvar-word-change')].map((e) => e.textContent)",
      ),
      [", and more"],
    );
    assert.equal(await app.driver.executeScript(dot), false);
  });
});

// Pictures of a reload with marks, in both schemes and both languages.
const shots = process.env.LUMVAR_SHOTS_DIR;
describe("marks on screen", { skip: !shots && "set LUMVAR_SHOTS_DIR to keep the pictures" }, () => {
  for (const locale of ["en", "ja"]) {
    it(`in ${locale}`, async () => {
      const words = BEFORE.replace(
        "Paragraph 2 of Middle: enough words",
        "Paragraph 2 of Middle: plenty of words",
      );
      const run = await startApp({
        name: "changes-look",
        files: {
          "notes/report.md": words,
          "data/settings.json": JSON.stringify({ version: 1, locale }),
        },
        paths: (base) => [join(base, "notes", "report.md")],
        dataDir: (base) => join(base, "data"),
        ready: "return !!document.querySelector('.markdown-body h1')",
      });
      const { app, base } = run;
      try {
        await app.driver.executeScript(`
          const scroller = document.querySelector(".markdown-scroller");
          const h = [...scroller.querySelectorAll("h2")].find((e) => e.textContent === "Middle");
          scroller.scrollTop += h.getBoundingClientRect().top - scroller.getBoundingClientRect().top - 250;`);
        rewrite(join(base, "notes", "report.md"), AFTER);
        await app.waitFor(
          "return document.querySelectorAll('.markdown-body [data-change]').length === 4",
          10000,
        );
        for (const scheme of ["light", "dark"]) {
          await useScheme(app, scheme);
          await animationsDone(app);
          const file = await app.screenshot(`changes-${locale}-${scheme}`);
          copyFileSync(file, join(shots, `changes-${locale}-${scheme}.png`));
        }
      } finally {
        await run.stop();
      }
    });
  }
});
