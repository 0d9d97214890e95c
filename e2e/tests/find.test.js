// Find in file and the heading outline in the real window: the shortcut goes
// to the focused pane only, hits are marked and stepped through, the search
// survives closing and a reload by another program, and the outline follows
// the reader and jumps to a heading.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { filesInTree, withApp } from "../lib/fixture.js";
import { animationsDone, openFromTree, paneShows, scrollAndSettle } from "../lib/page.js";
import { pressKeys, until } from "../lib/screen.js";

const PANE = { main: ".content > .pane:not(.pane-right)", right: ".content > .pane-right" };

const filler = (count, from = 0) =>
  Array.from({ length: count }, (_, i) => `Lorem ipsum dolor sit amet, paragraph ${from + i}.`).join("\n\n");

// Three hits for "the", whatever their case; the split word and "other"
// words are chosen so nothing else matches.
const FIND_DOC = [
  "# Notes",
  "The first paragraph.",
  filler(30, 1),
  "Middle with `the code` in it.",
  filler(30, 31),
  "A **th**e split word.",
  "THE END.",
  filler(10, 61),
].join("\n\n");

const OUTLINE_DOC = Array.from({ length: 12 }, (_, i) => {
  const heading = i === 0 ? "# Guide" : `${i % 3 === 0 ? "##" : "###"} Section ${i}`;
  return `${heading}\n\n${filler(8, i * 10)}`;
}).join("\n\n");

describe("find in file and the outline", () => {
  let app;
  let id;
  let base;
  const doc = (name) => join(base, name);

  /** What one pane's find bar and hits show. */
  const findState = (pane) =>
    app.driver
      .executeScript(
        `const pane = document.querySelector(arguments[0]);
       const bar = pane?.querySelector(".search-bar");
       const scroller = pane?.querySelector(".markdown-scroller");
       const marks = pane ? [...pane.querySelectorAll("mark.lumvar-search-hit")] : [];
       const current = pane?.querySelector("mark.lumvar-search-hit.current");
       const place = (el) => {
         if (!el) return null;
         const s = scroller.getBoundingClientRect(), r = el.getBoundingClientRect();
         return { top: r.top - s.top, height: scroller.clientHeight };
       };
       return JSON.stringify({
         open: !!bar,
         value: bar?.querySelector("input").value ?? null,
         count: bar?.querySelector(".search-count").textContent ?? null,
         marks: marks.map((m) => m.textContent),
         current: current ? marks.indexOf(current) : -1,
         currentAt: place(current),
         scrollTop: scroller?.scrollTop ?? null,
       });`,
        PANE[pane],
      )
      .then(JSON.parse);

  const findWhen = (pane, check, what) =>
    until(async () => {
      const state = await findState(pane);
      return check(state) ? state : null;
    }, what);

  /** A real click in the middle of an element of a pane, through WebDriver. */
  async function clickIn(pane, selector) {
    const element = await app.driver.executeScript(
      "return document.querySelector(arguments[0]).querySelector(arguments[1])",
      PANE[pane],
      selector,
    );
    await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'nearest' })", element);
    await app.driver.actions().move({ origin: element }).click().perform();
  }

  /** Scrolls a pane, as the reader would, and waits until the view has taken the new place. */
  const setScroll = (pane, top) =>
    scrollAndSettle(
      app,
      "const s = document.querySelector(arguments[0]).querySelector('.markdown-scroller'); s.scrollTop = arguments[1]; return s;",
      PANE[pane],
      top,
    );

  const type = (text) => pressKeys(id, ...text.split(""));

  withApp({
    name: "find",
    files: {
      "find.md": FIND_DOC,
      "outline.md": OUTLINE_DOC,
      "single.md": `# Only heading\n\n${filler(3)}\n`,
    },
    ready: filesInTree(3),
    window: true,
    started: (run) => ({ app, base, window: id } = run),
  });

  it("Ctrl+F opens the find bar of the focused pane only", async () => {
    await openFromTree(app, doc("find.md"));
    await paneShows(app, "main", doc("find.md"), "THE END.");
    await openFromTree(app, doc("find.md"), "middle");
    await paneShows(app, "right", doc("find.md"), "THE END.");
    await clickIn("right", ".markdown-body p");
    await pressKeys(id, "ctrl+f");
    await findWhen("right", (s) => s.open, "the right pane's find bar");
    assert.equal((await findState("main")).open, false);
    assert.equal(
      await app.driver.executeScript(
        "return document.activeElement?.closest('.pane-right .search-bar') != null",
      ),
      true,
    );
    await pressKeys(id, "Escape");
    await findWhen("right", (s) => !s.open, "the right find bar to close");

    await clickIn("main", ".markdown-body p");
    await pressKeys(id, "ctrl+f");
    await findWhen("main", (s) => s.open, "the main pane's find bar");
    assert.equal((await findState("right")).open, false);
  });

  it("finds every case of a word, steps with wrap-around, and reopens without scrolling", async () => {
    await type("the");
    let state = await findWhen("main", (s) => s.count === "1/3", "three hits");
    assert.deepEqual(state.marks, ["The", "the", "THE"]);
    assert.equal(state.current, 0);

    await pressKeys(id, "shift+Return");
    state = await findWhen("main", (s) => s.count === "3/3", "the last hit");
    assert.equal(state.current, 2);
    // Centred in the scroller.
    assert.ok(Math.abs(state.currentAt.top - state.currentAt.height / 2) < 40, JSON.stringify(state));
    await pressKeys(id, "Return");
    state = await findWhen("main", (s) => s.count === "1/3", "back at the first hit");
    assert.equal(state.current, 0);
    await pressKeys(id, "Return");
    await findWhen("main", (s) => s.count === "2/3", "the second hit");

    await pressKeys(id, "Escape");
    state = await findWhen("main", (s) => !s.open, "the bar to close");
    assert.deepEqual(state.marks, []);
    assert.equal(
      await app.driver.executeScript(
        "return document.querySelector(arguments[0] + ' .markdown-body').innerHTML.includes('<mark')",
        PANE.main,
      ),
      false,
    );

    const bottom = await setScroll("main", 1e6);
    await pressKeys(id, "ctrl+f");
    state = await findWhen("main", (s) => s.count === "1/3", "the reopened search");
    assert.equal(state.value, "the");
    assert.equal(state.current, 0);
    assert.equal(state.scrollTop, bottom);
    assert.ok(state.currentAt.top < 0, "the first hit stays out of view");
    await app.screenshot("find-bar-light");
  });

  it("a reload by another program re-applies the hits and keeps the index without scrolling", async () => {
    await pressKeys(id, "Return");
    let state = await findWhen("main", (s) => s.count === "2/3", "the second hit");
    const scrollTop = state.scrollTop;
    writeFileSync(doc("find.md"), `${FIND_DOC}\n\nAnd the new tail.\n`);
    state = await findWhen("main", (s) => s.count === "2/4", "the hits of the new text");
    assert.deepEqual(state.marks, ["The", "the", "THE", "the"]);
    assert.equal(state.current, 1);
    assert.ok(Math.abs(state.scrollTop - scrollTop) <= 1, `scrolled from ${scrollTop} to ${state.scrollTop}`);
    await pressKeys(id, "Escape");
    await findWhen("main", (s) => !s.open, "the bar to close");
  });

  const outlineState = (pane) =>
    app.driver
      .executeScript(
        `const pane = document.querySelector(arguments[0]);
       const aside = pane.querySelector("aside.outline");
       const button = pane.querySelector(".pane-tool[aria-label='Toggle heading outline']");
       const items = aside ? [...aside.querySelectorAll(".outline-item")] : [];
       return JSON.stringify({
         exists: !!aside,
         open: !!aside?.classList.contains("open"),
         buttonDisabled: button.disabled,
         buttonOn: button.classList.contains("on"),
         items: items.map((b) => b.textContent),
         current: items.findIndex((b) => b.classList.contains("current")),
         tabIndex: items[0]?.tabIndex ?? null,
       });`,
        PANE[pane],
      )
      .then(JSON.parse);
  const outlineWhen = (pane, check, what) =>
    until(async () => {
      const state = await outlineState(pane);
      return check(state) ? state : null;
    }, what);

  it("a document with one heading has no outline, and the header button says so", async () => {
    await openFromTree(app, doc("single.md"));
    await paneShows(app, "main", doc("single.md"), "Only heading");
    const state = await outlineWhen("main", (s) => s.buttonDisabled, "the outline button to be disabled");
    assert.equal(state.exists, false);
  });

  it("the outline opens from the header, follows the reader, jumps on click and closes on a click in the text", async () => {
    await openFromTree(app, doc("outline.md"));
    await paneShows(app, "main", doc("outline.md"), "Section 11");
    let state = await outlineWhen("main", (s) => s.exists && !s.buttonDisabled, "an outline");
    assert.equal(state.items.length, 12);
    assert.equal(state.open, false);
    assert.equal(state.tabIndex, -1);

    await clickIn("main", ".pane-tool[aria-label='Toggle heading outline']");
    state = await outlineWhen("main", (s) => s.open && s.buttonOn, "the outline to open");
    assert.equal(state.tabIndex, 0);
    assert.equal(state.current, 0);

    // The reading line is 8 px below the scroller's top: a heading at or
    // above it is current, one a pixel or more below it is not yet. (Headings
    // sit at fractions of a pixel, scroll offsets at whole pixels.)
    const placeHeading = (below) =>
      app.driver.executeScript(
        `const pane = document.querySelector(arguments[0]);
         const scroller = pane.querySelector(".markdown-scroller");
         const heading = pane.querySelectorAll(".markdown-body h2, .markdown-body h3")[4];
         const delta = heading.getBoundingClientRect().top - scroller.getBoundingClientRect().top - 8;
         scroller.scrollTop += Math.ceil(delta) - arguments[1];`,
        PANE.main,
        below,
      );
    await placeHeading(0);
    await outlineWhen("main", (s) => s.current === 5, "the heading on the reading line to be current");
    await placeHeading(2);
    await outlineWhen("main", (s) => s.current === 4, "the heading below the line not to be current");

    const entry = await app.driver.executeScript(
      "return document.querySelector(arguments[0]).querySelectorAll('aside.outline li')[9].firstElementChild",
      PANE.main,
    );
    await app.driver.actions().move({ origin: entry }).click().perform();
    state = await outlineWhen("main", (s) => s.current === 9, "the clicked entry to be current");
    assert.equal(state.open, true);
    const offset = await app.driver.executeScript(
      `const pane = document.querySelector(arguments[0]);
       const heading = [...pane.querySelectorAll(".markdown-body h2, .markdown-body h3")].find((h) => h.textContent === "Section 9");
       return heading.getBoundingClientRect().top - pane.querySelector(".markdown-scroller").getBoundingClientRect().top;`,
      PANE.main,
    );
    assert.ok(Math.abs(offset) <= 1, `the heading sits ${offset} px from the top`);
    await app.screenshot("outline-light");

    await clickIn("main", ".markdown-body p");
    state = await outlineWhen("main", (s) => !s.open && !s.buttonOn, "the outline to close");
    assert.equal(state.tabIndex, -1);
  });

  it("looks right in the dark colour scheme", async () => {
    const set = await app.invoke("shell:theme.set", { theme: "dark" });
    assert.ok(set.ok, JSON.stringify(set));
    try {
      await app.waitFor('return matchMedia("(prefers-color-scheme: dark)").matches');
      await clickIn("main", ".pane-tool[aria-label='Toggle heading outline']");
      await outlineWhen("main", (s) => s.open, "the outline to open");
      await clickIn("main", ".markdown-body p");
      await outlineWhen("main", (s) => !s.open, "the outline to close");
      await pressKeys(id, "ctrl+f");
      await findWhen("main", (s) => s.open, "the find bar");
      await type("section");
      await findWhen("main", (s) => s.count === "1/11", "the hits");
      await app.screenshot("find-bar-dark");
      await pressKeys(id, "Escape");
      await clickIn("main", ".pane-tool[aria-label='Toggle heading outline']");
      await outlineWhen("main", (s) => s.open, "the outline to open");
      await animationsDone(app, `${PANE.main} .outline`);
      await app.screenshot("outline-dark");
    } finally {
      await app.invoke("shell:theme.set", { theme: "light" });
    }
  });
});
