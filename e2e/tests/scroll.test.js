// The reader's place in a document survives what happens to it: another
// program rewriting the file, a new body text size, folded blocks opening and
// closing, and a restart. Files are rewritten by real child processes, and the
// places the view reports are read back from the session it saves.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { isDeepStrictEqual } from "node:util";
import { By } from "selenium-webdriver";
import { fixtureTree, filesInTree, removeFolders, tempFolder } from "../lib/fixture.js";
import { launch } from "../lib/harness.js";
import { openFromList, openFromTree, paneShows, storedWhen } from "../lib/page.js";
import { clickButton, lumvarWindow, pressKeys, screenPointOf, until } from "../lib/screen.js";

/** Another program replaces the file's text in place, as a shell redirection does. */
const rewrite = (path, text) => execFileSync("sh", ["-c", 'printf "%s" "$1" > "$2"', "sh", text, path]);

const WORDS =
  "the reader keeps their place while another program rewrites the file beside the terminal".split(" ");
/** A paragraph of `count` words that differs from every other one by its number. */
const paragraph = (n, count = 70) =>
  `Paragraph ${n}: ${Array.from({ length: count }, (_, i) => WORDS[(i * 7 + n) % WORDS.length]).join(" ")}.`;

/** Sections of a heading and a long paragraph; section n's paragraph starts on line 4n + 2. */
const sections = (count, first = 0) =>
  Array.from({ length: count }, (_, i) => `## Section ${first + i}\n\n${paragraph(first + i)}\n`).join("\n");
const paragraphLine = (n) => 4 * n + 2;

/** middle.md as rewritten: 10 lines inserted above section 12, then paragraph 40 edited. */
const INSERTED = Array.from({ length: 10 }, (_, i) => `Inserted line ${i}.\n`).join("");
const insertAbove12 = (text) => text.replace("## Section 12", `${INSERTED}## Section 12`);
const MIDDLE_INSERTED = insertAbove12(sections(60));
const MIDDLE_EDITED = MIDDLE_INSERTED.replace(
  paragraph(40),
  paragraph(40, 90).replace("Paragraph 40", "Paragraph forty, edited"),
);

/**
 * The pane's scroller and, for a source line, where its innermost block sits
 * against the top edge, read after the next frame so it is what was painted
 * (a layout read in between frames can come before the view's own restore).
 */
async function placeIn(app, pane, line) {
  const text = await app.driver.executeAsyncScript(
    `const [which, line, done] = arguments;
     requestAnimationFrame(() => requestAnimationFrame(() => {
       const pane = document.querySelector(which === "right" ? ".content > .pane-right" : ".content > .pane:not(.pane-right)");
       const scroller = pane.querySelector(".markdown-scroller");
       const top = scroller.getBoundingClientRect().top;
       const blocks = pane.querySelectorAll('.markdown-body [data-source-line="' + line + '"]');
       const block = blocks[blocks.length - 1];
       const rect = block?.getBoundingClientRect();
       done(JSON.stringify({
         scrollTop: scroller.scrollTop,
         max: scroller.scrollHeight - scroller.clientHeight,
         clientHeight: scroller.clientHeight,
         block: block ? { offset: top - rect.top, height: rect.height, shown: block.checkVisibility() } : null,
       }));
     }));`,
    pane,
    line,
  );
  return JSON.parse(text);
}

// Screenshots are copied here too when it is set.
const SHOTS = process.env.LUMVAR_SHOTS_DIR;

describe("scroll position memory", () => {
  let base;
  let dataDir;
  let app;
  const doc = (name) => join(base, "notes", name);

  const placeOf = (pane, line = null) => placeIn(app, pane, line);

  /** Scrolls the pane, as the reader would, so the block of `line` lies `offset` px above the top edge. */
  async function scrollToBlock(pane, line, offset) {
    const place = await placeOf(pane, line);
    await scrollTo(pane, place.scrollTop - place.block.offset + offset);
  }

  async function scrollTo(pane, scrollTop) {
    await app.driver.executeScript(
      `const pane = document.querySelector(arguments[0] === "right" ? ".content > .pane-right" : ".content > .pane:not(.pane-right)");
       pane.querySelector(".markdown-scroller").scrollTop = arguments[1];`,
      pane,
      scrollTop,
    );
  }

  /** The position the main (or right) pane last reported for a path, once the session holds one that fits. */
  const reported = (path, check, what, pane = "main") =>
    storedWhen(
      dataDir,
      "session.json",
      (s) => {
        const position = s[pane === "main" ? "scrollAnchors" : "rightScrollAnchors"]?.[path];
        return position && check(position);
      },
      what,
    ).then((s) => s[pane === "main" ? "scrollAnchors" : "rightScrollAnchors"][path]);

  const shot = async (name) => {
    const file = await app.screenshot(name);
    if (SHOTS) {
      mkdirSync(SHOTS, { recursive: true });
      copyFileSync(file, join(SHOTS, `${name}.png`));
    }
  };

  before(async () => {
    dataDir = tempFolder("scroll-data");
    base = fixtureTree(
      {
        "notes/middle.md": sections(60),
        "notes/log.md": Array.from({ length: 120 }, (_, i) => `- entry ${i}`).join("\n") + "\n",
        "notes/top.md": sections(30),
        "notes/fold.md": [
          "---",
          "title: Folded",
          "tags: [a, b]",
          "---",
          sections(6),
          "<details>",
          "<summary>More</summary>",
          "",
          paragraph(100),
          "",
          paragraph(101),
          "",
          paragraph(102),
          "",
          "</details>",
          "",
          sections(20, 6),
        ].join("\n"),
        "notes/short.md": "# Short\n\nOne line.\n",
        "notes/a.md": sections(50),
        "notes/b.md": sections(50, 200),
        "notes/c.md": sections(50, 400),
      },
      "scroll",
    );
    app = await launch({ paths: [join(base, "notes")], dataDir });
    await app.waitFor(filesInTree(8), 20000);
  });
  // The app is launched again by a test, so it is quit here rather than by the fixture's own end.
  after(async () => {
    await app?.quit();
    removeFolders(base, dataDir);
  });

  it("10 lines inserted above the top block keep that block at the top with the same offset", async () => {
    await openFromTree(app, doc("middle.md"), "double");
    await paneShows(app, "main", doc("middle.md"), "Section 59");
    const line = paragraphLine(30);
    await scrollToBlock("main", line, 37);
    const before = await reported(doc("middle.md"), (p) => p.line === line, `line ${line} at the top`);
    assert.ok(
      Math.abs(before.offset - 37) <= 1 && before.blockH > 40 && !before.atTop && !before.atTail,
      "the capture",
    );
    await shot("scroll-before-insert");

    rewrite(doc("middle.md"), MIDDLE_INSERTED);
    await paneShows(app, "main", doc("middle.md"), "Inserted line 9.");
    const after = await placeOf("main", line + 10);
    const drift = Math.abs(after.block.offset - before.offset);
    console.log(
      `insert above: offset ${before.offset.toFixed(2)} px before, ${after.block.offset.toFixed(2)} px after, drift ${drift.toFixed(2)} px`,
    );
    assert.ok(drift <= 2, `drift ${drift} px`);
    // The carried anchor is reported at once, so the session follows the edit.
    await reported(doc("middle.md"), (p) => p.line === line + 10, "the anchor carried across the edit");
    await shot("scroll-after-insert");
  });

  it("an edit inside the top block falls back to the ratio", async () => {
    const line = paragraphLine(40) + 10;
    await scrollToBlock("main", line, 20);
    const before = await reported(doc("middle.md"), (p) => p.line === line, `line ${line} at the top`);
    rewrite(doc("middle.md"), MIDDLE_EDITED);
    await paneShows(app, "main", doc("middle.md"), "Paragraph forty, edited");
    const after = await placeOf("main");
    assert.ok(
      Math.abs(after.scrollTop - before.ratio * after.max) <= 1,
      `${after.scrollTop} vs ratio ${before.ratio}`,
    );
    await reported(
      doc("middle.md"),
      (p) => p.line === null && p.ratio === before.ratio,
      "the anchor dropped",
    );
  });

  it("a log that grows at its end stays at the end on every reload", async () => {
    await openFromTree(app, doc("log.md"), "double");
    await paneShows(app, "main", doc("log.md"), "entry 119");
    await scrollTo("main", (await placeOf("main")).max);
    await reported(doc("log.md"), (p) => p.atTail, "the end");
    let entries = 120;
    for (let round = 0; round < 3; round++) {
      entries += 25;
      rewrite(doc("log.md"), Array.from({ length: entries }, (_, i) => `- entry ${i}`).join("\n") + "\n");
      await paneShows(app, "main", doc("log.md"), `entry ${entries - 1}`);
      const place = await placeOf("main");
      assert.ok(place.max - place.scrollTop <= 1, `round ${round}: ${place.scrollTop} of ${place.max}`);
    }
  });

  it("at the top, a reload keeps the top when lines are inserted above the first block", async () => {
    await openFromTree(app, doc("top.md"), "double");
    await paneShows(app, "main", doc("top.md"), "Section 29");
    await scrollTo("main", 400);
    await reported(doc("top.md"), (p) => !p.atTop, "a place below the top");
    await scrollTo("main", 0);
    await reported(doc("top.md"), (p) => p.atTop, "the top");
    rewrite(doc("top.md"), `# Added title\n\nAdded first paragraph.\n\n${sections(30)}`);
    await paneShows(app, "main", doc("top.md"), "Added first paragraph.");
    assert.equal((await placeOf("main")).scrollTop, 0);
  });

  it("a new body text size keeps the offset inside the rewrapped block, and a reload after it too", async () => {
    await openFromList(app, doc("middle.md"));
    await paneShows(app, "main", doc("middle.md"), "Paragraph forty, edited");
    const line = paragraphLine(20) + 10;
    const { block } = await placeOf("main", line);
    // Deep inside the paragraph, so a smaller font leaves the offset beyond the block's new height.
    await scrollToBlock("main", line, block.height - 6);
    const before = await reported(doc("middle.md"), (p) => p.line === line, `line ${line} at the top`);
    const id = await lumvarWindow();
    await pressKeys(id, "ctrl+minus", "ctrl+minus");
    await storedWhen(dataDir, "settings.json", (s) => s.fontScale === 0.8, "fontScale 0.8");
    const expectedIn = (height) =>
      before.offset < height ? before.offset : Math.min((before.offset * height) / before.blockH, height - 1);
    const drifts = [];
    await until(
      async () => (await placeOf("main", line)).block.height < before.blockH - 10,
      "the block to rewrap",
    );
    // Settled: two painted frames in a row show the block alike.
    let last = null;
    const zoomed = await until(async () => {
      const now = await placeOf("main", line);
      const same =
        last && now.scrollTop === last.scrollTop && JSON.stringify(now.block) === JSON.stringify(last.block);
      last = now;
      return same && now;
    }, "the rewrapped block to settle");
    drifts.push(Math.abs(zoomed.block.offset - expectedIn(zoomed.block.height)));

    rewrite(doc("middle.md"), `${MIDDLE_EDITED}\nAppended.\n`);
    await paneShows(app, "main", doc("middle.md"), "Appended.");
    const reloaded = await placeOf("main", line);
    drifts.push(Math.abs(reloaded.block.offset - expectedIn(reloaded.block.height)));
    console.log(
      `font size 1 → 0.8: block ${before.blockH.toFixed(1)} → ${zoomed.block.height.toFixed(1)} px, offset ${before.offset.toFixed(2)} → ` +
        `${zoomed.block.offset.toFixed(2)} px (expected ${expectedIn(zoomed.block.height).toFixed(2)}); drift ${drifts.map((d) => d.toFixed(2)).join(" px, after a reload ")} px`,
    );
    for (const drift of drifts) assert.ok(drift <= 2, `drift ${drift} px`);
    await pressKeys(id, "ctrl+0");
    await storedWhen(dataDir, "settings.json", (s) => s.fontScale === 1, "fontScale 1");
  });

  it("opening and closing folded blocks never makes a hidden block the anchor", async () => {
    await openFromTree(app, doc("fold.md"), "double");
    await paneShows(app, "main", doc("fold.md"), "Section 25");
    // The front matter (lines 0-3) shifts the sections down by four lines.
    // Lines: front matter 0-3, sections 0-5 from 4, the details' opening tags on
    // 28-29, its paragraphs on 31, 33 and 35, the closing tag on 37, section 6 on 39.
    const innerLine = (k) => 31 + 2 * k;
    const afterLine = 39;
    await app.driver.findElement(By.css(".lumvar-frontmatter > summary")).click();
    await app.driver.executeScript(
      "document.querySelector('.markdown-body details:not(.lumvar-frontmatter)').open = true",
    );
    await until(async () => (await placeOf("main", innerLine(1))).block?.shown, "the details to open");
    await scrollToBlock("main", innerLine(1), 5);
    await reported(doc("fold.md"), (p) => p.line === innerLine(1), "a block inside the open details");

    await app.driver.executeScript(
      "document.querySelector('.markdown-body details:not(.lumvar-frontmatter)').open = false",
    );
    await until(async () => !(await placeOf("main", innerLine(1))).block.shown, "the details to close");
    // The top edge inside the closed details' summary: the next visible block anchors.
    const summaryTop = await app.driver.executeScript(
      `const scroller = document.querySelector(".content > .pane .markdown-scroller");
       const summary = document.querySelector(".markdown-body details:not(.lumvar-frontmatter) > summary");
       return scroller.scrollTop + summary.getBoundingClientRect().top - scroller.getBoundingClientRect().top;`,
    );
    await scrollTo("main", summaryTop + 3);
    await reported(
      doc("fold.md"),
      (p) => p.line === afterLine && p.offset === 0,
      "section 6 at the top edge",
    );
    assert.ok((await placeOf("main", afterLine)).block.shown);

    // Inside the open front matter's text the anchor is the front matter itself.
    const frontTop = await app.driver.executeScript(
      `const scroller = document.querySelector(".content > .pane .markdown-scroller");
       const pre = document.querySelector(".lumvar-frontmatter > pre");
       return scroller.scrollTop + pre.getBoundingClientRect().top - scroller.getBoundingClientRect().top;`,
    );
    await scrollTo("main", frontTop + 10);
    const front = await reported(doc("fold.md"), (p) => p.line === 0, "the front matter");
    assert.ok(front.offset > 20 && front.offset < front.blockH, `offset ${front.offset} of ${front.blockH}`);
  });

  it("a document shorter than the window reports ratio 0 at the top", async () => {
    await openFromTree(app, doc("short.md"), "double");
    await paneShows(app, "main", doc("short.md"), "One line.");
    const place = await placeOf("main");
    assert.equal(place.max, 0);
    // Nothing the reader does scrolls it; the scroller's scroll event is sent by hand.
    await app.driver.executeScript(
      `document.querySelector(".content > .pane .markdown-scroller").dispatchEvent(new Event("scroll"))`,
    );
    const position = await reported(doc("short.md"), (p) => p.atTop, "the top");
    assert.deepEqual(position, {
      ratio: 0,
      line: null,
      endLine: null,
      offset: 0,
      blockH: 0,
      atTop: true,
      atTail: false,
    });
  });

  it("a restart brings each open file back to its place in both panes", async () => {
    /** Turns the mouse wheel over the pane, then gives the place the session holds once scrolling has settled. */
    // The page notes when it sends the session to be saved, and when the view
    // has taken a scroll (the frame after the event, where it reports the place).
    await app.driver.executeScript(`
      window.__sessionSaves = [];
      window.__scrolledAt = 0;
      const handler = window.webkit.messageHandlers.lumvar;
      const proto = Object.getPrototypeOf(handler);
      const post = proto.postMessage;
      proto.postMessage = function (message) {
        if (message.command === "save_session") window.__sessionSaves.push([performance.now(), message.args.data]);
        return post.call(this, message);
      };
      document.addEventListener("scroll", () => requestAnimationFrame(() => requestAnimationFrame(() => {
        window.__scrolledAt = performance.now();
      })), true);`);
    const wheel = async (pane, path, clicks) => {
      const selector =
        pane === "main"
          ? ".content > .pane:not(.pane-right) .markdown-scroller"
          : ".pane-right .markdown-scroller";
      const at = await screenPointOf(app, selector);
      for (let i = 0; i < clicks; i++) await clickButton(5, at);
      const scrollTop = () =>
        app.driver.executeScript(`return document.querySelector(arguments[0]).scrollTop`, selector);
      // Settled: the same offset over three polls in a row.
      let last = -1;
      let same = 0;
      await until(async () => {
        const now = await scrollTop();
        same = now === last && now > 0 ? same + 1 : 0;
        last = now;
        return same >= 3;
      }, "the wheel scrolling to settle");
      // A session sent after the frame that took the last scroll holds the place it reported;
      // it is the place once the file holds it too.
      const sent = await app.waitFor(
        "return window.__sessionSaves.filter(([t]) => t > window.__scrolledAt).at(-1)?.[1] ?? null",
        10000,
      );
      const place = JSON.parse(sent)[pane === "main" ? "scrollAnchors" : "rightScrollAnchors"][path];
      assert.ok(place && place.line !== null, `a place in ${path}: ${JSON.stringify(place)}`);
      return reported(path, (p) => isDeepStrictEqual(p, place), `the place sent for ${path}`, pane);
    };
    await openFromTree(app, doc("c.md"), "double");
    await paneShows(app, "main", doc("c.md"), "Section 449");
    const cPlace = await wheel("main", doc("c.md"), 9);
    await openFromTree(app, doc("a.md"), "double");
    await paneShows(app, "main", doc("a.md"), "Section 49");
    const aPlace = await wheel("main", doc("a.md"), 14);
    await openFromTree(app, doc("b.md"), "middle");
    await paneShows(app, "right", doc("b.md"), "Section 249");
    const bPlace = await wheel("right", doc("b.md"), 20);
    await shot("scroll-before-restart");

    await app.quit();
    app = await launch({ dataDir });
    await paneShows(app, "main", doc("a.md"), "Section 49");
    await paneShows(app, "right", doc("b.md"), "Section 249");
    const drift = async (pane, position, what) => {
      const place = await placeOf(pane, position.line);
      assert.ok(
        Math.abs(place.block.offset - position.offset) <= 2,
        `${what}: line ${position.line} at ${place.block.offset} px, saved at ${position.offset} px`,
      );
    };
    await drift("main", aPlace, "a.md in the main pane");
    await drift("right", bPlace, "b.md in the right pane");
    await shot("scroll-after-restart");
    await openFromList(app, doc("c.md"));
    await paneShows(app, "main", doc("c.md"), "Section 449");
    await drift("main", cPlace, "c.md shown again in the main pane");
  });
});

describe("scroll positions from a saved session", () => {
  let base;
  let dataDir;
  let app;
  const doc = (name) => join(base, "notes", name);

  before(async () => {
    base = fixtureTree({ "notes/far.md": sections(200), "notes/half.md": sections(200) }, "scroll-saved");
    dataDir = tempFolder("scroll-saved-data");
    const anchor = (ratio, line) => ({
      ratio,
      line,
      endLine: line + 1,
      offset: 10,
      blockH: 100,
      atTop: false,
      atTail: false,
    });
    writeFileSync(
      join(dataDir, "session.json"),
      JSON.stringify({
        version: 1,
        roots: [join(base, "notes")],
        openFiles: [doc("far.md"), doc("half.md")],
        previewFile: null,
        currentFile: doc("far.md"),
        rightFile: doc("far.md"),
        scrollRatios: { [doc("far.md")]: 0.2, [doc("half.md")]: 0.5 },
        // Near the end: far more than three screens from a fifth of the way down.
        scrollAnchors: { [doc("far.md")]: anchor(0.2, paragraphLine(190)) },
        rightScrollRatios: { [doc("far.md")]: 0.2 },
        // A little past a fifth of the way down: within three screens of the ratio.
        rightScrollAnchors: { [doc("far.md")]: anchor(0.2, paragraphLine(44)) },
      }),
    );
    app = await launch({ dataDir });
  });
  after(async () => {
    await app?.quit();
    removeFolders(base, dataDir);
  });

  const placeOf = (pane, line = null) => placeIn(app, pane, line);

  it("an anchor more than three screens from its ratio is ignored; one that agrees is used", async () => {
    await paneShows(app, "main", doc("far.md"), "Section 199");
    await paneShows(app, "right", doc("far.md"), "Section 199");
    // The main pane narrows when the right one opens; the place the ratio gave is kept through that.
    const main = await placeOf("main", paragraphLine(190));
    assert.ok(Math.abs(main.scrollTop / main.max - 0.2) <= 0.01, `main at ${main.scrollTop} of ${main.max}`);
    assert.ok(main.block.offset < -main.max / 2, "the stored anchor is far below");
    const right = await placeOf("right", paragraphLine(44));
    assert.ok(Math.abs(right.block.offset - 10) <= 1, `right pane's anchor offset ${right.block.offset}`);
    assert.ok(
      Math.abs(right.scrollTop - 0.2 * right.max) > 20,
      "the anchor, not the ratio, placed the right pane",
    );
  });

  it("a saved ratio of 0.5 alone lands in the middle", async () => {
    await openFromList(app, doc("half.md"));
    await paneShows(app, "main", doc("half.md"), "Section 199");
    const place = await placeOf("main", 0);
    assert.ok(Math.abs(place.scrollTop - 0.5 * place.max) <= 1, `${place.scrollTop} of ${place.max}`);
  });
});
