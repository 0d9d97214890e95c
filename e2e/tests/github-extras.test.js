// Alerts, footnotes, math and emoji shortcodes in the real window: the
// examples page that uses all four, in light and dark; KaTeX fetched only by a
// document with math, under the page's security policy, fonts included; and
// footnote links that scroll the page instead of navigating it.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { filesInTree, withApp } from "../lib/fixture.js";
import { repoRoot } from "../lib/harness.js";
import {
  MAIN_BODY as BODY,
  inMainBody,
  recordNotices,
  recordRefusals,
  showInMain,
  startupRestored,
  useScheme,
} from "../lib/page.js";
import { sleep } from "../lib/screen.js";

const PAGE_URL = "lumvar://app/index.html";

// Enough text after the example for its footnotes to sit well below the fold.
const FILLER = Array.from(
  { length: 60 },
  (_, i) => `Filler paragraph ${i} keeps the notes far from their references.`,
).join("\n\n");

describe("GitHub's extras in the real window", () => {
  let app;
  let docs;
  let notices;
  let refusals;
  const doc = (name) => join(docs, name);

  const body = (script, ...args) => inMainBody(app, script, ...args);
  const show = (name, text) => showInMain(app, doc(name), text);

  // The loader marks the moment it asks for the chunk (the page keeps no
  // resource timing for its own scheme's files).
  const katexRequests = () =>
    app.driver.executeScript(`return performance.getEntriesByName("lumvar:katex-load").length`);

  /** Where `selector`'s element sits in the main pane's scroller: its top relative to the scroller's, and the scroll offset. */
  const placeOf = (selector) =>
    body(
      `const target = body.querySelector(arguments[0]);
       const scroller = body.closest(".markdown-scroller");
       return JSON.stringify({
         top: Math.round(target.getBoundingClientRect().top - scroller.getBoundingClientRect().top),
         scrollTop: Math.round(scroller.scrollTop),
         height: scroller.clientHeight,
         url: location.href,
       });`,
      selector,
    ).then(JSON.parse);

  withApp({
    name: "extras",
    files: {
      "docs/all.md": `${readFileSync(join(repoRoot, "examples", "guides", "github-extras.md"), "utf8")}\n${FILLER}\n`,
      "docs/plain.md":
        "# Plain\n\n> [!TIP]\n> No formulas here :tada:\n\nIt costs $5 and $10, see the note[^1].\n\n" +
        "```\n$x$ is code\n```\n\n[^1]: Prices are text.\n",
    },
    paths: (base) => [join(base, "docs")],
    ready: filesInTree(2),
    started: async (run) => {
      app = run.app;
      docs = join(run.base, "docs");
      notices = await recordNotices(app);
      refusals = await recordRefusals(app);
      await startupRestored(app);
    },
  });

  it("draws alerts, footnotes and emoji without fetching KaTeX when a document has no math", async () => {
    await show("plain.md", "No formulas here");
    // Proving a negative: a load of KaTeX that was not needed would have begun by now.
    await sleep(1500);
    const seen = JSON.parse(
      await body(`return JSON.stringify({
        alert: body.querySelector(".markdown-alert.markdown-alert-tip > .markdown-alert-title")?.textContent,
        text: body.querySelector(".markdown-alert > p:not(.markdown-alert-title)")?.textContent,
        prices: body.querySelector(":scope > p:nth-of-type(1)")?.textContent,
        refs: body.querySelectorAll("sup > a[data-footnote-ref]").length,
        notes: body.querySelectorAll("section.footnotes li a[data-footnote-backref]").length,
        formulas: body.querySelectorAll(".lumvar-math").length,
        sheets: [...document.styleSheets].filter((s) => /katex/i.test(s.href ?? "")).length,
      })`),
    );
    assert.deepEqual(seen, {
      alert: "Tip",
      text: "No formulas here 🎉",
      prices: "It costs $5 and $10, see the note1.",
      refs: 1,
      notes: 1,
      formulas: 0,
      sheets: 0,
    });
    assert.equal(await katexRequests(), 0, "KaTeX was fetched for a document without math");
  });

  it("draws all four in light and dark, with KaTeX and its fonts from the embedded UI", async () => {
    await show("all.md", "Documents written for GitHub");
    await app.waitFor(
      `return document.querySelector(arguments[0]).querySelectorAll(".lumvar-math:not([data-math-state])").length === 0`,
      30000,
      BODY,
    );
    assert.equal(await katexRequests(), 1, "KaTeX's chunk was not requested exactly once");
    const seen = JSON.parse(
      await body(`return JSON.stringify({
        alerts: [...body.querySelectorAll(".markdown-alert")].map((a) => [
          a.className, a.querySelector(".markdown-alert-title").textContent, getComputedStyle(a).borderLeftColor]),
        quotes: body.querySelectorAll("blockquote").length,
        drawn: body.querySelectorAll(".lumvar-math[data-math-state='drawn'] > .katex, .lumvar-math[data-math-state='drawn'] > .katex-display").length,
        display: body.querySelectorAll("div.lumvar-math > .katex-display").length,
        failed: [...body.querySelectorAll(".lumvar-math[data-math-state='error']")].map((e) => [
          e.querySelector(".lumvar-math-source").textContent, getComputedStyle(e.querySelector(".lumvar-math-error")).color]),
        mainFont: getComputedStyle(body.querySelector(".katex")).fontFamily,
        fontsLoaded: [...document.fonts].filter((f) => f.family.includes("KaTeX") && f.status === "loaded").map((f) => f.family),
        prices: [...body.querySelectorAll("p")].find((p) => p.textContent.startsWith("Prices are not math"))?.querySelectorAll(".lumvar-math").length,
        emoji: body.querySelector("h2#emoji-shortcodes + p").textContent.replace(/\\s+/g, " "),
      })`),
    );
    assert.deepEqual(
      seen.alerts.map(([className, title]) => [className, title]),
      ["note", "tip", "important", "warning", "caution"].map((kind) => [
        `markdown-alert markdown-alert-${kind}`,
        kind[0].toUpperCase() + kind.slice(1),
      ]),
    );
    assert.equal(
      new Set(seen.alerts.map(([, , colour]) => colour)).size,
      5,
      "each alert kind has its own colour",
    );
    assert.equal(seen.quotes, 1, "the [!QUESTION] quote stays a block quote");
    assert.equal(seen.drawn, 6);
    assert.equal(seen.display, 2);
    assert.equal(seen.failed.length, 1);
    assert.equal(seen.failed[0][0], "\\frac{1}{");
    assert.match(seen.failed[0][1], /^rgb\((20[0-9]|2[1-5][0-9]), /, "the error line is red");
    assert.match(seen.mainFont, /KaTeX_Main/);
    await app.waitFor("return document.fonts.status === 'loaded'", 10000);
    const fonts = await app.driver.executeScript(
      "return [...document.fonts].filter((f) => f.family.includes('KaTeX') && f.status === 'loaded').length",
    );
    assert.ok(fonts >= 2, `KaTeX fonts loaded: ${fonts}`);
    assert.equal(seen.prices, 0);
    assert.equal(
      seen.emoji,
      "Release checklist 🚀 — tests pass ✅, docs updated 📝, nothing broken 🎉. Unknown codes such as :not_a_real_emoji: stay as written, and code never changes: :tada:.",
    );
    assert.deepEqual(await refusals.seen(), []);
    assert.deepEqual(await notices.seen(), []);

    for (const scheme of ["dark", "light"]) {
      await useScheme(app, scheme);
      await app.waitFor(
        `return document.querySelector(arguments[0]).querySelectorAll(".lumvar-math:not([data-math-state])").length === 0`,
        10000,
        BODY,
      );
      await body("body.closest('.markdown-scroller').scrollTop = 0");
      console.log(`screenshot: ${await app.screenshot(`github-extras-top-${scheme}`)}`);
      await body(
        "const m = body.querySelector('#math'); body.closest('.markdown-scroller').scrollTop += m.getBoundingClientRect().top - body.closest('.markdown-scroller').getBoundingClientRect().top - 8",
      );
      console.log(`screenshot: ${await app.screenshot(`github-extras-math-${scheme}`)}`);
    }
  });

  it("scrolls to a footnote and back within the page, never navigating", async () => {
    await body("body.closest('.markdown-scroller').scrollTop = 0");
    const start = await placeOf("#fnref-1");
    assert.ok(
      start.top > 0 && start.top < start.height,
      `the first reference is in view: ${JSON.stringify(start)}`,
    );
    const note = await placeOf("#fn-1");
    assert.ok(note.top > note.height, `the note starts out of view: ${JSON.stringify(note)}`);

    await app.driver.findElement(By.css(`${BODY} #fnref-1`)).click();
    await app.waitFor(
      `const scroller = document.querySelector(arguments[0]).closest(".markdown-scroller");
       const note = scroller.querySelector("#fn-1").getBoundingClientRect();
       const box = scroller.getBoundingClientRect();
       return note.top >= box.top - 1 && note.bottom <= box.bottom + 1;`,
      5000,
      BODY,
    );
    const atNote = await placeOf("#fn-1");
    assert.ok(
      atNote.scrollTop > note.top - note.height,
      `scrolled down to the note: ${JSON.stringify(atNote)}`,
    );
    assert.equal(atNote.url, PAGE_URL);
    console.log(`screenshot: ${await app.screenshot("github-extras-footnotes-light")}`);

    // The second back-link of note 1 returns to its second reference.
    await app.driver.findElement(By.css(`${BODY} #fn-1 a[data-footnote-backref][href="#fnref-1-2"]`)).click();
    await app.waitFor(
      `const scroller = document.querySelector(arguments[0]).closest(".markdown-scroller");
       const ref = scroller.querySelector("#fnref-1-2").getBoundingClientRect();
       const box = scroller.getBoundingClientRect();
       return ref.top >= box.top - 1 && ref.bottom <= box.bottom;`,
      5000,
      BODY,
    );
    const back = await placeOf("#fnref-1-2");
    assert.ok(back.scrollTop < atNote.scrollTop, "the page scrolled back up");
    assert.equal(back.url, PAGE_URL);
    assert.deepEqual(await notices.seen(), []);
  });
});
