// Moving about a document with the real mouse and keys: jumps to headings
// and footnotes that Back undoes, links to a heading of another file, the
// font scale on Ctrl+wheel, and copying a triple-clicked paragraph.
import assert from "node:assert/strict";
import { join } from "node:path";
import { describe, it } from "node:test";
import { withApp } from "../lib/fixture.js";
import {
  animationsDone,
  noticeShown,
  openFromTree,
  paneShows,
  recordNotices,
  storedWhen,
} from "../lib/page.js";
import { clickButton, pressKeys, screenPointOf, sleep, until, x11 } from "../lib/screen.js";
import { readClipboard, seedClipboard, waitPanes } from "./shell-support.js";

const filler = (name, count) =>
  Array.from({ length: count }, (_, i) => `${name} paragraph ${i + 1}, long enough to take a line.`).join(
    "\n\n",
  );

const GUIDE = [
  "# Guide",
  "",
  "[to install](#install) · [usage elsewhere](other.md#_usage) · [install again](guide.md#Install) · [with a query](other.md?id=x)",
  "",
  "A claim with a note.[^1]",
  "",
  filler("Guide", 40),
  "",
  "## Install",
  "",
  "Install it with one command.",
  "",
  "## Later steps",
  "",
  filler("After", 40),
  "",
  "[^1]: The note itself.",
  "",
].join("\n");

const OTHER = [
  "# Other",
  "",
  filler("Other", 40),
  "",
  "## 2. Usage",
  "",
  "Use it daily.",
  "",
  filler("Tail", 40),
  "",
].join("\n");

describe("moving about a document", () => {
  let app;
  let id;
  let base;
  let notices;
  const file = (name) => join(base, name);

  withApp({
    name: "shell",
    files: { "guide.md": GUIDE, "other.md": OTHER },
    window: true,
    started: async (run) => {
      ({ app, base, window: id } = run);
      notices = await recordNotices(app);
    },
  });

  /** The main pane's scroll offset, and where an element sits below the scroller's top edge. */
  const scrollTop = () =>
    app.driver.executeScript(
      "return document.querySelector('.pane:not(.pane-right) .markdown-scroller').scrollTop",
    );
  const belowTop = (css) =>
    app.driver.executeScript(
      `const scroller = document.querySelector('.pane:not(.pane-right) .markdown-scroller');
       const el = scroller.querySelector(arguments[0]);
       return el ? Math.round(el.getBoundingClientRect().top - scroller.getBoundingClientRect().top) : null;`,
      css,
    );
  const atTop = (css, what) =>
    until(async () => {
      const at = await belowTop(css);
      return at !== null && Math.abs(at) <= 2;
    }, what);
  const scrolledTo = async (offset, what) => {
    try {
      await until(async () => Math.abs((await scrollTop()) - offset) <= 2, what, 5000);
    } catch (error) {
      throw new Error(`${error.message}: at ${await scrollTop()}, not ${offset}`, { cause: error });
    }
  };

  /** A real left click on a link of the main pane, found by the start of its text. */
  const clickLink = async (text) => {
    const link = await app.driver.executeScript(
      "return [...document.querySelectorAll('.pane:not(.pane-right) .markdown-body a')].find((a) => a.textContent.startsWith(arguments[0]))",
      text,
    );
    assert.ok(link, `a link "${text}"`);
    await clickButton(1, await screenPointOf(app, link));
    // The pause is the point: two clicks on one spot would keep the file opened by the first.
    await sleep(450);
  };

  it("jumps to a heading, a footnote and an outline entry go into the history: Back returns, Forward comes again", async () => {
    await openFromTree(app, file("guide.md"));
    await paneShows(app, "main", file("guide.md"), "A claim with a note.");
    await scrolledTo(0, "the guide at its top");

    await clickLink("to install");
    await atTop("#install", "the Install heading at the top");
    const install = await scrollTop();
    await pressKeys(id, "ctrl+bracketleft");
    await scrolledTo(0, "Back to the top");
    await pressKeys(id, "ctrl+bracketright");
    await scrolledTo(install, "Forward to Install again");
    await pressKeys(id, "ctrl+bracketleft");
    await scrolledTo(0, "Back to the top again");

    await clickLink("1");
    await until(async () => (await scrollTop()) > install, "the footnote shown");
    const note = await scrollTop();
    await clickLink("↩");
    await until(async () => (await scrollTop()) < install, "back up at the reference");
    await pressKeys(id, "ctrl+bracketleft");
    await scrolledTo(note, "Back to the footnote");
    await pressKeys(id, "ctrl+bracketleft");
    await scrolledTo(0, "Back to where the reader was before the footnote");

    // The outline's entries are jumps too; the file's own visit stays one step back.
    await app.driver.executeScript(
      "document.querySelector('.pane:not(.pane-right) .pane-tool[title^=\"Toggle heading outline\"]').click()",
    );
    const findEntry =
      "return [...document.querySelectorAll('.outline.open .outline-item')].find((b) => b.textContent.trim() === 'Later steps') ?? null";
    await app.waitFor(findEntry);
    // Once the panel has slid in.
    await animationsDone(app, ".pane:not(.pane-right) .outline");
    const entry = await app.driver.executeScript(findEntry);
    await clickButton(1, await screenPointOf(app, entry));
    await atTop("#later-steps", "the Later steps heading at the top");
    await pressKeys(id, "ctrl+bracketleft");
    await scrolledTo(0, "Back from the outline's jump");
    await waitPanes(app, { main: file("guide.md"), right: null });
  });

  it("a link to a heading of another file opens it there; Back returns to the place left; a query is no obstacle", async () => {
    await openFromTree(app, file("guide.md"));
    await paneShows(app, "main", file("guide.md"), "A claim with a note.");
    const left = await scrollTop();
    await clickLink("usage elsewhere");
    await waitPanes(app, { main: file("other.md"), right: null });
    // "#_usage" names the heading "2. Usage" as other sites spell it.
    await atTop("h2", "the Usage heading at the top of the other file");
    await pressKeys(id, "ctrl+bracketleft");
    await waitPanes(app, { main: file("guide.md"), right: null });
    await scrolledTo(left, "the guide where it was left");

    // The file shown, named with a heading: a jump, not a new visit.
    await clickLink("install again");
    await atTop("#install", "Install reached through the file's own name");
    await pressKeys(id, "ctrl+bracketleft");
    await scrolledTo(left, "Back from it");
    await waitPanes(app, { main: file("guide.md"), right: null });

    await notices.clear();
    await clickLink("with a query");
    await waitPanes(app, { main: file("other.md"), right: null });
    assert.deepEqual(await notices.seen(), []);
  });

  it("Ctrl+wheel over the document steps the text size as Ctrl+= and Ctrl+- do", async () => {
    await openFromTree(app, file("guide.md"));
    await paneShows(app, "main", file("guide.md"), "A claim with a note.");
    const over = await screenPointOf(app, ".pane:not(.pane-right) .markdown-body h1");
    x11("xdotool", ["mousemove", String(over.x), String(over.y)]);
    const wheel = async (button) => {
      x11("xdotool", ["keydown", "ctrl"]);
      x11("xdotool", ["click", String(button)]);
      x11("xdotool", ["keyup", "ctrl"]);
      // Spacing the notches as separate flicks: notches close together add up as one gesture.
      await sleep(300);
    };
    for (const [button, scale] of [
      [4, 1.1],
      [4, 1.25],
      [5, 1.1],
      [5, 1],
    ]) {
      await wheel(button);
      await storedWhen(app.dataDir, "settings.json", (s) => s.fontScale === scale, `fontScale ${scale}`);
    }
    // Without Ctrl the wheel scrolls, and the size stays.
    x11("xdotool", ["click", "5"]);
    await until(async () => (await scrollTop()) > 0, "the wheel scrolling the document");
    await storedWhen(app.dataDir, "settings.json", (s) => s.fontScale === 1, "fontScale unchanged");
  });

  it("a triple-clicked paragraph copies as exactly its own Markdown, without the heading after it", async () => {
    await openFromTree(app, file("guide.md"));
    await paneShows(app, "main", file("guide.md"), "A claim with a note.");
    const paragraph = await app.driver.executeScript(
      "return [...document.querySelectorAll('.pane:not(.pane-right) .markdown-body p')].find((p) => p.textContent === 'Install it with one command.')",
    );
    const at = await screenPointOf(app, paragraph);
    x11("xdotool", ["mousemove", String(at.x), String(at.y)]);
    await app.waitFor("return arguments[0].matches(':hover')", 5000, paragraph);
    x11("xdotool", ["click", "--repeat", "3", "--delay", "80", "1"]);
    await until(
      async () =>
        (await app.driver.executeScript("return getSelection().toString().trim()")) ===
        "Install it with one command.",
      "the paragraph selected",
    );
    seedClipboard("before");
    await notices.clear();
    await pressKeys(id, "ctrl+shift+c");
    await noticeShown(app, "info", "Copied as Markdown");
    assert.equal(readClipboard(), "Install it with one command.\n");
  });
});
