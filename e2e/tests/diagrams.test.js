// Mermaid diagrams in the real window: every kind drawn from real sources,
// error and truncation lines, the lightbox with its buttons and keys, copy
// buttons, redrawing in the dark, light copies for print, the library loaded
// only when a document needs it, and the document unable to pass its own
// markup off as the view's.
import assert from "node:assert/strict";
import { copyFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { By, Origin } from "selenium-webdriver";
import { filesInTree, withApp } from "../lib/fixture.js";
import { repoRoot } from "../lib/harness.js";
import {
  MAIN_BODY as BODY,
  inMainBody,
  paneShows,
  recordNotices,
  recordRefusals,
  showInMain,
  startupRestored,
  useScheme,
} from "../lib/page.js";
import { pressKeys, sleep, until, x11 } from "../lib/screen.js";
import { seedClipboard, waitClipboard } from "./shell-support.js";

const PAGE_URL = "lumvar://app/index.html";
const fence = (source, lang = "mermaid") => "```" + lang + "\n" + source + "\n```\n\n";

// The kinds the fixture holds, as Mermaid names them on the drawing.
const KINDS = [
  "flowchart-v2",
  "flowchart-v2",
  "sequence",
  "class",
  "stateDiagram",
  "er",
  "gantt",
  "pie",
  "mindmap",
  "timeline",
  "gitGraph",
  "journey",
  "quadrantChart",
];

const LINKED = `flowchart LR
    A[Start] --> B[Docs]
    click B "https://example.com/docs" "Read the docs"`;

const FORGED = `# Forged

<div class="lumvar-mermaid" data-src="graph TD; X-->Y" id="forged-diagram"><svg width="120" height="40"><text x="4" y="20">not drawn by the view</text></svg></div>

<p><span class="lumvar-filelink" data-path="__TARGET__" id="forged-link">target.md</span></p>
`;

describe("diagrams in the real window", () => {
  let app;
  let docs;
  let win;
  let notices;
  let refusals;
  const doc = (name) => join(docs, name);

  const body = (script, ...args) => inMainBody(app, script, ...args);
  const show = (name, text) => showInMain(app, doc(name), text);

  /** Waits until the main pane holds `count` drawn diagrams and no fence still waiting to be drawn. */
  function drawn(count, fencesLeft = 0) {
    return app.waitFor(
      `const body = document.querySelector(arguments[0]);
       return body.querySelectorAll(":scope > .lumvar-mermaid > svg").length === arguments[1] &&
         body.querySelectorAll("pre > code.language-mermaid").length === arguments[2];`,
      60000,
      BODY,
      count,
      fencesLeft,
    );
  }

  const lightbox = () =>
    app.driver
      .executeScript(
        `
      const box = document.querySelector(".figure-lightbox");
      if (!box) return null;
      const svg = box.querySelector(".figure-lightbox-stage > svg");
      const viewport = box.querySelector(".figure-lightbox-viewport");
      return JSON.stringify({
        label: box.querySelector(".figure-lightbox-scale").textContent,
        width: svg ? parseFloat(svg.style.width) : null,
        height: svg ? parseFloat(svg.style.height) : null,
        viewport: [viewport.clientWidth, viewport.clientHeight],
        links: [...box.querySelectorAll("a")].map((a) => [a.getAttribute("href"), a.getAttributeNS("http://www.w3.org/1999/xlink", "href")]),
      });`,
      )
      .then((text) => (text ? JSON.parse(text) : null));

  const tool = (label) => app.driver.findElement(By.css(`.figure-lightbox-tool[aria-label="${label}"]`));

  // The loader marks the moment it asks for the chunk (the page keeps no
  // resource timing for its own scheme's files).
  const chunkRequests = () =>
    app.driver.executeScript(`return performance.getEntriesByName("lumvar:mermaid-load").length`);

  withApp({
    name: "diagrams",
    files: {
      "docs/plain.md":
        "# Plain\n\nNo diagrams here.\n\n" +
        fence("graph TD; A-->B", "text") +
        fence("graph TD; A-->B", "Mermaid"),
      "docs/broken.md":
        "# Broken\n\n" + fence("graph TD; A-->B") + fence("graph TD; A-->") + fence('pie\n  "x" : 1'),
      "docs/many.md":
        "# Many\n\n" + Array.from({ length: 51 }, (_, i) => fence(`graph LR; n${i}a-->n${i}b`)).join(""),
      "docs/linked.md": "# Linked\n\n" + fence(LINKED),
      "docs/three.md":
        "# Three\n\n" +
        fence("flowchart TD\n  A[Read] --> B{Clear?}\n  B -->|yes| C[Done]\n  B -->|no| A") +
        fence("sequenceDiagram\n  Writer->>Viewer: saves plan.md\n  Viewer-->>Reader: shows it") +
        fence("stateDiagram-v2\n  [*] --> Draft\n  Draft --> Review\n  Review --> [*]"),
      "docs/target.md": "# Target\n",
    },
    prepare: (folder) => {
      docs = join(folder, "docs");
      copyFileSync(join(repoRoot, "e2e", "fixtures", "real-diagrams.md"), doc("kinds.md"));
      writeFileSync(doc("forged.md"), FORGED.replace("__TARGET__", doc("target.md")));
    },
    paths: () => [docs],
    ready: filesInTree(8),
    window: true,
    started: async (run) => {
      ({ app, window: win } = run);
      notices = await recordNotices(app);
      // The library must work under the page's security policy as it stands.
      refusals = await recordRefusals(app);
      await startupRestored(app);
    },
  });

  it("loads the library only for a document with diagrams, and draws every kind as SVG", async () => {
    await show("plain.md", "No diagrams here.");
    // Proving a negative: a load of the library that was not needed would have begun by now.
    await sleep(1500);
    assert.equal(await chunkRequests(), 0, "the library was fetched for a document without diagrams");
    assert.equal(await body("return body.querySelectorAll('pre > code').length"), 2);

    await show("kinds.md", "Real Mermaid diagrams");
    await drawn(KINDS.length);
    assert.equal(await chunkRequests(), 1, "the library's chunk was not requested once");
    const shown = JSON.parse(
      await body(`return JSON.stringify([...body.querySelectorAll(":scope > .lumvar-mermaid")].map((d) => ({
        kind: d.firstElementChild.getAttribute("aria-roledescription"),
        id: d.firstElementChild.id,
        lines: [d.dataset.sourceLine, d.dataset.sourceLineEnd].map(Number),
        buttons: [...d.querySelectorAll(":scope > button")].map((b) => b.getAttribute("aria-label")),
      })))`),
    );
    assert.deepEqual(
      shown.map((d) => d.kind),
      KINDS,
    );
    for (const d of shown) {
      assert.match(d.id, /^lumvar-mermaid-\d+$/);
      assert.ok(d.lines[1] > d.lines[0], `source lines ${d.lines}`);
      assert.deepEqual(d.buttons, ["Copy code", "Zoom diagram"]);
    }
    assert.equal(await body("return body.querySelectorAll('.lumvar-mermaid-error').length"), 0);
    assert.deepEqual(await refusals.seen(), []);
    // The first diagram keeps its fence's source as its own.
    const source = await body("return body.querySelector('.lumvar-mermaid').dataset.src");
    assert.ok(source.startsWith("flowchart TB\n    c1-->a2\n"), source);
    await app.driver.executeScript(
      "document.querySelector(arguments[0]).closest('.markdown-scroller').scrollTop = 0",
      BODY,
    );
    await app.screenshot("diagrams-light");
  });

  it("shows one error line above a fence that fails, and still draws the fences after it", async () => {
    await show("broken.md", "Broken");
    await drawn(2, 1);
    const blocks = await body(`return [...body.children].map((e) =>
      e.classList.contains("lumvar-mermaid") ? "diagram" :
      e.classList.contains("lumvar-mermaid-error") ? "error: " + e.textContent :
      e.localName === "pre" ? "code: " + e.textContent : e.localName)`);
    assert.equal(blocks.length, 5);
    assert.deepEqual(blocks.slice(0, 2), ["h1", "diagram"]);
    assert.match(blocks[2], /^error: Mermaid render error: \S.*$/);
    assert.equal(blocks[3], "code: graph TD; A-->\n");
    assert.equal(blocks[4], "diagram");
    // The library's scratch drawing of the failure is gone.
    assert.equal(
      await app.driver.executeScript(
        "return document.querySelectorAll('body > [id^=dlumvar-mermaid]').length",
      ),
      0,
    );
  });

  it("draws 50 of 51 diagrams and ends the document with the truncation line", async () => {
    await show("many.md", "Many");
    await drawn(50, 1);
    await app.waitFor(
      "return !!document.querySelector(arguments[0]).lastElementChild.matches('.lumvar-mermaid-error')",
      10000,
      BODY,
    );
    const tail = await body(`const last = body.lastElementChild, before = last.previousElementSibling;
      return [last.textContent, before.localName, before.textContent]`);
    assert.deepEqual(tail, [
      "Too many diagrams — rendered the first 50 only",
      "pre",
      "graph LR; n50a-->n50b\n",
    ]);
  });

  it("enlarges a diagram on click and zooms it with the buttons and the keys, not the text", async () => {
    await show("linked.md", "Linked");
    await drawn(1);
    await app.driver.findElement(By.css(`${BODY} .lumvar-mermaid > svg`)).click();
    await app.waitFor("return !!document.querySelector('.figure-lightbox svg')");
    let box = await lightbox();
    assert.equal(box.label, "100%");
    const natural = [box.width, box.height];
    // Links in the enlarged diagram lead nowhere.
    assert.ok(box.links.length > 0, "the fixture's diagram has a link");
    for (const link of box.links) assert.deepEqual(link, [null, null]);

    for (let i = 0; i < 7; i++) await tool("Zoom in").click();
    box = await lightbox();
    assert.equal(box.label, "477%");
    assert.ok(Math.abs(box.width - natural[0] * 1.25 ** 7) < 0.01, `${box.width} for ${natural[0]}`);
    await tool("Actual size").click();
    assert.equal((await lightbox()).label, "100%");

    for (const [key, label] of [
      ["ctrl+equal", "125%"],
      ["ctrl+equal", "156%"],
      ["ctrl+minus", "125%"],
      ["ctrl+0", "100%"],
    ]) {
      await pressKeys(win, key);
      await until(async () => (await lightbox())?.label === label, `${key} to show ${label}`);
    }
    const fontScale = await app.driver.executeScript(
      "return getComputedStyle(document.documentElement).getPropertyValue('--lumvar-body-font-scale').trim()",
    );
    assert.equal(fontScale, "1");

    await tool("Fit").click();
    box = await lightbox();
    const fitted = Math.min((box.viewport[0] - 48) / natural[0], (box.viewport[1] - 48) / natural[1]);
    assert.ok(Math.abs(box.width - natural[0] * fitted) < 0.01, `fit ${box.width} vs ${natural[0] * fitted}`);

    // A click on the diagram's link does nothing at all; the lightbox stays.
    const at = await app.driver.executeScript(`
      const r = document.querySelector(".figure-lightbox-stage a").getBoundingClientRect();
      return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`);
    await app.driver
      .actions()
      .move({ origin: Origin.VIEWPORT, ...at })
      .click()
      .perform();
    // Proving a negative: a navigation or a close caused by the click would have come by now.
    await sleep(300);
    assert.ok(await lightbox());
    assert.equal(await app.driver.executeScript("return location.href"), PAGE_URL);
    await app.screenshot("diagrams-lightbox");

    await pressKeys(win, "Escape");
    await until(async () => (await lightbox()) === null, "Escape to close the lightbox");

    // A click on the bare background closes it too.
    await app.driver.findElement(By.css(`${BODY} .lumvar-mermaid > svg`)).click();
    await app.waitFor("return !!document.querySelector('.figure-lightbox svg')");
    const viewport = await app.driver.findElement(By.css(".figure-lightbox-viewport"));
    await app.driver.actions().move({ origin: viewport, x: -300, y: 300 }).click().perform();
    await until(async () => (await lightbox()) === null, "a background click to close the lightbox");
    assert.deepEqual(await notices.seen(), []);
  });

  it("copies a diagram's source with its copy button, without enlarging it", async () => {
    await show("linked.md", "Linked");
    await drawn(1);
    seedClipboard("before");
    const diagram = await app.driver.findElement(By.css(`${BODY} .lumvar-mermaid`));
    await app.driver.actions().move({ origin: diagram }).perform();
    await diagram.findElement(By.css(":scope > .lumvar-copy-btn:not(.lumvar-zoom-btn)")).click();
    await waitClipboard(`${LINKED}\n`);
    // Proving a negative: a lightbox opened by the same click would be up by now.
    await sleep(300);
    assert.equal(await lightbox(), null);
  });

  it("redraws in the dark, closing an open lightbox, and prints light copies only in the dark", async () => {
    await show("three.md", "Three");
    await drawn(3);
    const ids = () =>
      body("return [...body.querySelectorAll(':scope > .lumvar-mermaid > svg')].map((s) => s.id)");
    const before = await ids();
    const themeOf = () =>
      body(
        `return getComputedStyle(body.querySelector(".lumvar-mermaid svg .node rect, .lumvar-mermaid svg .node polygon")).fill`,
      );
    const lightFill = await themeOf();
    await app.driver.findElement(By.css(`${BODY} .lumvar-mermaid > svg`)).click();
    await app.waitFor("return !!document.querySelector('.figure-lightbox')");

    await useScheme(app, "dark");
    try {
      await until(async () => (await lightbox()) === null, "the lightbox to close");
      await until(async () => {
        const now = await ids();
        return now.length === 3 && now.every((id) => !before.includes(id));
      }, "every diagram to be drawn again");
      assert.notEqual(await themeOf(), lightFill, "the diagrams kept their light colours");
      await app.driver.executeScript(
        "document.querySelector(arguments[0]).closest('.markdown-scroller').scrollTop = 0",
        BODY,
      );
      await app.screenshot("diagrams-dark");

      const printCopies = () =>
        body(`return [...body.querySelectorAll(":scope > .lumvar-mermaid")].map((d) =>
          d.className + " " + (d.querySelector(":scope > svg")?.id ?? "").replace(/\\d+$/, "N"))`);
      await printAndClose();
      const classes = await printCopies();
      assert.equal(classes.length, 3 * 2);
      for (let i = 0; i < classes.length; i += 2) {
        assert.equal(classes[i], "lumvar-mermaid lumvar-mermaid-screen lumvar-mermaid-N");
        assert.equal(classes[i + 1], "lumvar-mermaid lumvar-mermaid-print lumvar-mermaid-print-N");
      }
      const printFill = await body(
        `return getComputedStyle(body.querySelector(".lumvar-mermaid-print svg .node rect, .lumvar-mermaid-print svg .node polygon")).fill`,
      );
      assert.equal(printFill, lightFill);
    } finally {
      await useScheme(app, "light");
    }
    await drawn(3);
    await printAndClose();
    assert.equal(
      await body("return body.querySelectorAll('.lumvar-mermaid-print, .lumvar-mermaid-screen').length"),
      0,
    );
  });

  it("treats the view's own markup written by a document as plain content", async () => {
    await show("forged.md", "not drawn by the view");
    // Proving a negative: the diagram pass, which adds the buttons, would have run by now.
    await sleep(500);
    assert.equal(await body("return body.querySelectorAll('button').length"), 0);
    await app.driver.findElement(By.css("#forged-diagram svg")).click();
    await app.driver.findElement(By.css("#forged-link")).click();
    // Proving a negative: a lightbox opened by either click would be up by now.
    await sleep(500);
    assert.equal(await lightbox(), null);
    await paneShows(app, "main", doc("forged.md"), "not drawn by the view");
  });

  /** Prints the main pane through Ctrl+P and dismisses the print dialog. */
  async function printAndClose() {
    await pressKeys(win, "ctrl+p");
    const dialog = await until(
      () => x11("xdotool", ["search", "--onlyvisible", "--name", "^Print$"]).trim().split("\n")[0],
      "the print dialog",
    );
    await pressKeys(dialog, "Escape");
    await until(
      () => x11("xdotool", ["search", "--onlyvisible", "--name", "^Print$"]).trim() === "",
      "the print dialog to close",
    );
  }
});
