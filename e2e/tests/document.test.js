// Documents rendered in the real window: highlighted code, the front-matter
// block, local and remote images, links between documents, refused links,
// and the plain-text fallback for very large files.
import assert from "node:assert/strict";
import { join } from "node:path";
import { describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { rootsInTree, withApp } from "../lib/fixture.js";
import { repoRoot } from "../lib/harness.js";
import { sleep } from "../lib/screen.js";

const examples = join(repoRoot, "examples");
const MAIN_BODY = ".pane:not(.pane-right) .markdown-body";
const PAGE_URL = "lumvar://app/index.html";
const PLAIN_THRESHOLD = 1_500_000;
// Markdown that would render as a heading, a table and code, were it parsed,
// and then one long line, to just over the plain-text threshold.
const HUGE_HEAD = "# Huge\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```js\nlet x = 1;\n```\n\nsee links.md\n\n";
const HUGE = HUGE_HEAD + "x".repeat(PLAIN_THRESHOLD + 1 - HUGE_HEAD.length);
// Over the size at which a read's text goes beside the bridge's reply, in
// characters of two to four bytes.
const WIDE = "# Wide\n\n" + "déjà vu, 日本語のテキスト 😀\n".repeat(12_000);

// A 1x1 PNG.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

const LINKS_DOC = `# Links

- [write to us](mailto:someone@example.com)
- [the pixel](pixel.png)
- [above every folder](../../outside.md)
- [a call](tel:+15550100)

![gone](missing.png)
`;

// Prose that names, without backticks, the tags a browser reads to the end of
// the page: every block after them must still render.
const RAW_TAG_NAMES = [
  "title",
  "textarea",
  "style",
  "xmp",
  "iframe",
  "noembed",
  "noframes",
  "script",
  "plaintext",
];
const RAW_TAGS_DOC = `# Tags in prose

${RAW_TAG_NAMES.map((name) => `Text before <${name}> and after it.`).join("\n\n")}

## Still here

The last paragraph.
`;

describe("documents in the real window", () => {
  let app;
  let scratch;

  /** Shows a file of the tree in the main pane as a preview, the way a reader does. */
  async function preview(path) {
    const folder = path.slice(0, path.lastIndexOf("/"));
    const dirRow = await app.driver.findElements(
      By.css(`.tree-dir[title="${folder}"][aria-expanded="false"]`),
    );
    if (dirRow.length > 0) await dirRow[0].click();
    const row = await app.driver.wait(async () => {
      const rows = await app.driver.findElements(By.css(`.tree-file[title^="${path} "]`));
      return rows[0];
    }, 10000);
    await row.click();
    await shown(path);
  }

  /** Waits until the main pane's tree row for `path` is active and its body is rendered. */
  function shown(path) {
    return app.waitFor(
      `const row = document.querySelector('.tree-file.active');
       const body = document.querySelector(arguments[1]);
       return !!row && row.title.startsWith(arguments[0] + " ") && !!body && body.childElementCount > 0;`,
      15000,
      path,
      MAIN_BODY,
    );
  }

  function bodyScript(script) {
    return app.driver.executeScript(
      `const body = document.querySelector(arguments[0]); ${script}`,
      MAIN_BODY,
    );
  }

  withApp({
    name: "doc",
    files: {
      "docs/links.md": LINKS_DOC,
      "docs/raw-tags.md": RAW_TAGS_DOC,
      "docs/pixel.png": PNG,
      "outside.md": "# Outside\n",
      "docs/huge.md": HUGE,
      "docs/wide.md": WIDE,
    },
    paths: (folder) => [examples, join(folder, "docs")],
    ready: rootsInTree(2),
    readyTimeoutMs: 10000,
    started: (run) => ({ app, base: scratch } = run),
  });

  it("renders front matter collapsed, tables, file names as links, and highlighted code", async () => {
    await preview(join(examples, "README.md"));
    const readme = await bodyScript(`
      const details = body.querySelector(":scope > details.lumvar-frontmatter");
      return {
        frontMatter: details && {
          open: details.open,
          summary: details.querySelector("summary").textContent,
          text: details.querySelector("pre").textContent,
          lines: [details.dataset.sourceLine, details.dataset.sourceLineEnd],
        },
        heading: [body.querySelector("h1").id, body.querySelector("h1").dataset.sourceLine],
        tableRows: body.querySelectorAll("table tr").length,
        fileLinks: Array.from(body.querySelectorAll(".lumvar-filelink"), (s) => [s.textContent, s.dataset.path]),
      };`);
    assert.deepEqual(readme.frontMatter, {
      open: false,
      summary: "Front matter",
      text: "title: Lumvar examples\nowner: docs team\ntags: [overview, sample]",
      lines: ["0", "5"],
    });
    assert.deepEqual(readme.heading, ["lumvar-examples", "6"]);
    assert.equal(readme.tableRows, 5);
    assert.deepEqual(readme.fileLinks, [
      ["tasks.md", join(examples, "tasks.md")],
      ["guides/code-samples.md", join(examples, "guides", "code-samples.md")],
    ]);

    await preview(join(examples, "guides", "code-samples.md"));
    const blocks = await bodyScript(`
      return Array.from(body.querySelectorAll("pre > code"), (code) => ({
        language: code.className,
        spans: code.querySelectorAll("span[class^='hljs-']").length,
        button: !!code.parentElement.querySelector(":scope > button.lumvar-copy-btn[aria-label='Copy code']"),
        colour: Array.from(code.querySelectorAll("span[class^='hljs-']")).some(
          (span) => getComputedStyle(span).color !== getComputedStyle(code).color,
        ),
      }));`);
    assert.deepEqual(
      blocks.map((b) => b.language),
      ["language-ts", "language-cpp", "language-python", "language-bash", "language-json"],
    );
    for (const block of blocks) {
      assert.ok(block.spans > 0, `${block.language} has no highlighting`);
      assert.ok(block.button, `${block.language} has no copy button`);
      assert.ok(block.colour, `${block.language} highlighting has no colour`);
    }
    await app.screenshot("document-code-light");
  });

  it("shows tags named in prose as text and loses nothing after them", async () => {
    await preview(join(scratch, "docs", "raw-tags.md"));
    const shownBlocks = await bodyScript(`
      return JSON.stringify({
        blocks: Array.from(body.querySelectorAll(":scope > h1, :scope > h2, :scope > p"), (el) =>
          el.localName + ": " + el.textContent),
        swallowers: body.querySelectorAll("${RAW_TAG_NAMES.join(", ")}").length,
        last: body.lastElementChild.getBoundingClientRect().height > 0,
      });`);
    assert.deepEqual(JSON.parse(shownBlocks), {
      blocks: [
        "h1: Tags in prose",
        ...RAW_TAG_NAMES.map((name) => `p: Text before <${name}> and after it.`),
        "h2: Still here",
        "p: The last paragraph.",
      ],
      swallowers: 0,
      last: true,
    });
    await app.screenshot("document-raw-tags");
  });

  it("follows the dark colour scheme when the theme is set to dark", async () => {
    await preview(join(examples, "guides", "code-samples.md"));
    const colours = () =>
      bodyScript(`return {
        dark: matchMedia("(prefers-color-scheme: dark)").matches,
        text: getComputedStyle(body).color,
        keyword: getComputedStyle(body.querySelector(".hljs-keyword")).color,
      };`);
    // Start from light whatever the desktop prefers: "auto" follows the
    // machine's own colour scheme, which a test must not depend on.
    await app.invoke("shell:theme.set", { theme: "light" });
    await app.waitFor('return !matchMedia("(prefers-color-scheme: dark)").matches');
    const light = await colours();
    assert.equal(light.dark, false);
    const set = await app.invoke("shell:theme.set", { theme: "dark" });
    assert.equal(set.ok, true, JSON.stringify(set));
    try {
      await app.waitFor('return matchMedia("(prefers-color-scheme: dark)").matches');
      const dark = await colours();
      assert.notEqual(dark.text, light.text);
      assert.notEqual(dark.keyword, light.keyword);
      await app.screenshot("document-code-dark");
    } finally {
      await app.invoke("shell:theme.set", { theme: "light" });
      await app.waitFor('return !matchMedia("(prefers-color-scheme: dark)").matches');
    }
  });

  it("loads a local image through the asset scheme and never fetches a remote one", async () => {
    await preview(join(examples, "guides", "images.md"));
    await app.waitFor(`return document.querySelector(arguments[0] + " img")?.complete`, 10000, MAIN_BODY);
    const images = await bodyScript(`
      const img = body.querySelector("img");
      const blocked = body.querySelector(".lumvar-blocked-img");
      return {
        local: [img.getAttribute("src"), img.naturalWidth > 0, img.classList.contains("lumvar-broken-img")],
        blocked: blocked && [blocked.textContent, blocked.title],
        sources: Array.from(body.querySelectorAll("img"), (i) => i.getAttribute("src")),
        fetched: performance.getEntriesByType("resource").map((e) => e.name).filter((n) => !n.startsWith("lumvar")),
      };`);
    assert.deepEqual(images.local, [
      "lumvar-asset://localhost" + join(examples, "images", "logo.svg"),
      true,
      false,
    ]);
    assert.deepEqual(images.blocked, [
      "🚫 Image blocked: https://example.com/badge.svg",
      "External or out-of-scope images are not loaded (read-only scope)",
    ]);
    assert.equal(images.sources.length, 1);
    assert.deepEqual(images.fetched, []);
    await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       document.querySelector(arguments[0] + " img").decode().then(() =>
         requestAnimationFrame(() => requestAnimationFrame(() => done())));`,
      MAIN_BODY,
    );
    await app.screenshot("document-images");
  });

  it("opens a relative link as a preview, and pins it on a second click within 400 ms", async () => {
    const readme = join(examples, "README.md");
    const designNote = join(examples, "design-note.md");
    const tasks = join(examples, "tasks.md");
    const openList = () =>
      app.driver.executeScript(
        `return Array.from(document.querySelectorAll(".open-item"), (li) =>
           [li.querySelector(".open-row").title.replace(/^.*?(\\/\\S+\\.md).*$/, "$1"), li.classList.contains("open-pinned")]);`,
      );
    const link = (text) =>
      app.driver.findElement(By.xpath(`//div[contains(@class,'markdown-body')]//a[text()='${text}']`));

    // One click previews the target; once the window has passed, a click in the text does nothing more.
    await preview(readme);
    await link("Release tasks").click();
    await shown(tasks);
    assert.equal(await bodyScript("return body.querySelector('h1').textContent"), "Release tasks");
    // The pause is the point: a click after the double-click window has passed must not keep the file.
    await sleep(500);
    await app.driver.findElement(By.css(`${MAIN_BODY} h1`)).click();
    // Proving a negative: long enough for a wrongly made pin to have read the file and reached the list.
    await sleep(500);
    assert.deepEqual(await openList(), [[tasks, false]]);

    // Two quick clicks: the first opens the design note, the second keeps it open.
    await preview(readme);
    const target = await link("Design note");
    await app.driver.actions().move({ origin: target }).click().pause(50).click().perform();
    await shown(designNote);
    await app.waitFor(
      `return document.querySelector(".open-item.open-pinned .open-row")?.title === arguments[0]`,
      5000,
      designNote,
    );
    assert.deepEqual(await openList(), [[designNote, true]]);
    assert.equal(await bodyScript("return body.querySelector('h1').textContent"), "Watcher design note");
    assert.equal(await app.driver.executeScript("return location.href"), PAGE_URL);
  });

  it("refuses links it cannot open, with a notice, and marks a missing image as broken", async () => {
    await preview(join(scratch, "docs", "links.md"));
    const cases = [
      ["write to us", "Link blocked (outside the added folders or unsupported)"],
      ["the pixel", "This links to a non-Markdown file (open it in an external editor)"],
      ["above every folder", "Link blocked (outside the added folders or unsupported)"],
      ["the pixel", "This links to a non-Markdown file (open it in an external editor)"],
      ["a call", "Link blocked (outside the added folders or unsupported)"],
    ];
    for (const [text, notice] of cases) {
      await app.driver.findElement(By.linkText(text)).click();
      const shownNotice = await app.waitFor(
        `const n = document.querySelector(".notice"); return n && n.textContent === arguments[0] && n.textContent`,
        5000,
        notice,
      );
      assert.equal(shownNotice, notice, text);
    }
    assert.equal(await app.driver.executeScript("return location.href"), PAGE_URL);
    const active = await app.driver.executeScript("return document.querySelector('.tree-file.active').title");
    assert.ok(active.startsWith(join(scratch, "docs", "links.md") + " "), active);

    const broken = await app.waitFor(
      `const img = document.querySelector(arguments[0] + " img.lumvar-broken-img"); return img && img.alt`,
      5000,
      MAIN_BODY,
    );
    assert.equal(broken, "⚠️ Cannot load image: missing.png");
  });

  it("shows a file longer than the threshold as plain text under a banner", async () => {
    await preview(join(scratch, "docs", "huge.md"));
    // The text goes in as a run of plain blocks, the first screen at once and
    // the rest in slices that leave the window answering; wait for the last.
    const page = JSON.parse(
      await app.waitFor(
        `const pane = document.querySelector(".pane:not(.pane-right) .markdown-pane");
         const body = pane.querySelector(".markdown-body");
         const blocks = [...body.children];
         // A part ends before a line break, which the block boundary stands
         // for, so the characters other than breaks are what is compared.
         const text = blocks.map((b) => b.textContent).join("");
         if (text.replace(/\\n/g, "").length < arguments[0]) return null;
         return JSON.stringify({
           banner: pane.querySelector(":scope > .plain-banner")?.textContent,
           allPlain: blocks.every((b) => b.matches("pre.lumvar-plain")),
           length: text.replace(/\\n/g, "").length,
           start: text.slice(0, 6),
           rendered: body.querySelectorAll("h1, table, code, .lumvar-copy-btn, .lumvar-filelink").length,
         });`,
        20000,
        HUGE.replace(/\n/g, "").length,
      ),
    );
    assert.deepEqual(page, {
      banner: "Large file — showing plain text (GFM-style rendering skipped)",
      allPlain: true,
      length: HUGE.replace(/\n/g, "").length,
      start: "# Huge",
      rendered: 0,
    });
    await app.screenshot("document-plain-text");

    // The banner goes with the large file.
    await preview(join(scratch, "docs", "links.md"));
    assert.equal(
      await app.driver.executeScript("return document.querySelectorAll('.plain-banner').length"),
      0,
    );
  });

  it("hands a large text to the page once, by a token that names no path", async () => {
    const wide = join(scratch, "docs", "wide.md");
    const seen = JSON.parse(
      await app.driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         const [path, expected] = arguments;
         (async () => {
           const handler = window.webkit.messageHandlers.lumvar;
           const envelope = JSON.parse(await handler.postMessage({ command: "read_markdown_file", args: { path } }));
           const url = envelope.beside.url;
           const first = await fetch(url);
           const firstText = await first.text();
           const again = await fetch(url);
           const guessed = await fetch("lumvar://app/text/" + "0".repeat(32));
           const file = await window.lumvar.invoke("read_markdown_file", { path });
           return {
             value: envelope.value,
             url: url.replace(/[0-9a-f]{32}$/, "TOKEN"),
             first: [first.status, firstText === expected],
             again: again.status,
             guessed: guessed.status,
             invoked: [Object.keys(file), file.content === expected],
           };
         })().then((v) => done(JSON.stringify(v)), (e) => done(JSON.stringify(String(e))));`,
        wide,
        WIDE,
      ),
    );
    assert.deepEqual(seen, {
      value: { path: wide, size: Buffer.byteLength(WIDE) },
      url: "lumvar://app/text/TOKEN",
      first: [200, true],
      again: 404,
      guessed: 404,
      invoked: [["path", "size", "content"], true],
    });
  });
});
