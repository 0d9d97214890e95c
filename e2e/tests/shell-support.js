// What the window tests of the sidebar and the panes share: pointer gestures
// on rows, and reading back what the window shows.
import { execFileSync } from "node:child_process";
import { isDeepStrictEqual } from "node:util";
import { Origin } from "selenium-webdriver";
import { startApp } from "../lib/fixture.js";
import { clickButton, doubleClick as doubleClickAt, screenPointOf, until, x11 } from "../lib/screen.js";

/** Starts the app on the given paths and waits until every one of them is a root row. */
export async function launchShell({ paths = [], roots = paths.length, ...options } = {}) {
  const { app } = await startApp({
    paths,
    ready: `return document.querySelectorAll('.tree-root').length >= ${Number(roots)}`,
    ...options,
  });
  return app;
}

// Finds the first element matching a selector whose label (a row's label
// without its glyphs, else the trimmed text) or title is the given one.
const FIND_ROW = `
  const [selector, text, by] = arguments;
  const label = (el) => (el.querySelector(".tree-label, .open-name") ?? el).textContent.trim();
  return [...document.querySelectorAll(selector)].find((el) =>
    by === "title" ? el.title === text : label(el) === text) ?? null;`;

/** Waits for such an element (rows appear when their listing arrives) and returns it. */
export async function row(app, selector, text, by = "text") {
  await app.waitFor(FIND_ROW, 10000, selector, text, by);
  return app.driver.executeScript(FIND_ROW, selector, text, by);
}

/** A file row of the tree (or of the filter result) by its label. */
export const treeFile = (app, label) => row(app, ".tree-file", label);
export const treeDir = (app, name) => row(app, ".tree-dir", name);
export const openRow = (app, name) => row(app, ".open-row", name);

/** Scrolls the element into view, as a person would before pointing at it. */
const reveal = (app, element) =>
  app.driver.executeScript("arguments[0].scrollIntoView({ block: 'nearest' })", element);

/**
 * Scrolls the element into view and picks where on it to click. Rows scrolled
 * into view one after another can sit where the last click was, and two quick
 * clicks on one spot make a double-click: such a click goes a quarter of the
 * element's width aside. Returns the x offset from the element's middle.
 */
async function aim(app, element) {
  await reveal(app, element);
  const [x, y, width] = await app.driver.executeScript(
    "const r = arguments[0].getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2, r.width];",
    element,
  );
  const last = app.lastClick;
  const aside =
    last && Math.abs(last.x - x) < 10 && Math.abs(last.y - y) < 10 ? (last.aside > 0 ? -1 : 1) : 0;
  const dx = Math.round((aside * width) / 4);
  app.lastClick = { x: x + dx, y, aside };
  return dx;
}

export async function click(app, element) {
  const dx = await aim(app, element);
  await app.driver.actions().move({ origin: element, x: dx }).click().perform();
}

/**
 * A real double click through the X server: WebDriver aims its second click
 * at whatever the first one focused (the document, after a click on a file).
 */
export async function doubleClick(app, element) {
  const dx = await aim(app, element);
  const at = await screenPointOf(app, element);
  await doubleClickAt({ x: at.x + dx, y: at.y });
}

/** Presses the left button on an element, moves the pointer `dy` pixels down (up when negative) and lets go. */
export async function dragBy(app, element, dy) {
  await aim(app, element);
  await app.driver
    .actions()
    .move({ origin: element })
    .press()
    .move({ origin: Origin.POINTER, x: 0, y: dy, duration: 50 })
    .release()
    .perform();
  app.lastClick = undefined;
}

/**
 * A real click of a mouse button (1 left, 2 middle, 3 right) on the middle of
 * an element, through the X server. WebDriver's middle and right buttons
 * release as the left one in this web view, which adds a click no user makes.
 */
export async function nativeClick(app, element, button) {
  await clickButton(button, await screenPointOf(app, element));
}

export const middleClick = (app, element) => nativeClick(app, element, 2);

/** Opens the context menu on an element and returns its item labels, in order. */
export async function contextMenu(app, element) {
  await nativeClick(app, element, 3);
  await app.waitFor("return document.querySelector('.context-menu')?.style.visibility === 'visible'");
  return app.driver.executeScript(
    "return [...document.querySelectorAll('.context-menu-item')].map((b) => b.textContent)",
  );
}

export async function chooseMenuItem(app, label) {
  const item = await row(app, ".context-menu-item", label);
  await click(app, item);
  await app.waitFor("return !document.querySelector('.context-menu')");
}

/** Whether a native popup (the web view's own context menu) is on the screen. */
export function nativePopupShown() {
  const children = x11("xwininfo", ["-root", "-children"]).match(/^\s+0x[0-9a-f]+/gm) ?? [];
  return children.some((id) => {
    const info = x11("xwininfo", ["-id", id.trim()]);
    const width = Number(/Width: (\d+)/.exec(info)?.[1] ?? 0);
    return info.includes("IsViewable") && info.includes("Override Redirect State: yes") && width > 40;
  });
}

/** What the two panes show: the path in each header, or null for an empty pane. */
export function panes(app) {
  return app.driver.executeScript(`
    const title = (sel) => document.querySelector(sel + " .pane-header-path")?.title ?? null;
    return { main: title(".content > .pane:not(.pane-right)"), right: title(".content > .pane-right") };`);
}

export async function waitPanes(app, expected, timeoutMs = 10000) {
  await app.waitFor(
    `const title = (sel) => document.querySelector(sel + " .pane-header-path")?.title ?? null;
     return title(".content > .pane:not(.pane-right)") === arguments[0] &&
       title(".content > .pane-right") === arguments[1];`,
    timeoutMs,
    expected.main,
    expected.right,
  );
}

/**
 * The open-file list as shown: one entry per item, with its name and the
 * marks that matter ("kept", "preview", "active", "right", "missing").
 */
export async function openList(app) {
  const text = await app.driver.executeScript(`
    return JSON.stringify([...document.querySelectorAll(".open-list > li")].map((li) => {
      if (li.classList.contains("open-slot-empty")) return { empty: li.textContent };
      const marks = [];
      if (li.classList.contains("open-pinned")) marks.push("kept");
      if (li.querySelector(".open-row.preview")) marks.push("preview");
      if (li.classList.contains("active")) marks.push("active");
      if (li.classList.contains("active-right")) marks.push("right");
      if (li.classList.contains("missing")) marks.push("missing");
      return { name: li.querySelector(".open-name").textContent, marks: marks.join(" ") };
    }));`);
  return JSON.parse(text);
}

/** Waits until the open-file list reads exactly as expected; returns it. */
export async function waitOpenList(app, expected, timeoutMs = 10000) {
  let seen;
  const check = async () => {
    seen = await openList(app);
    return isDeepStrictEqual(seen, expected) && seen;
  };
  return until(check, "the open-file list", timeoutMs).catch((error) => {
    throw new Error(
      `open-file list\n  expected ${JSON.stringify(expected)}\n  saw      ${JSON.stringify(seen)}`,
      { cause: error },
    );
  });
}

/** Waits for a notice with exactly this text and kind. */
export async function waitNotice(app, kind, text, timeoutMs = 10000) {
  let seen;
  const check = async () => {
    seen = await app.driver.executeScript(
      "const n = document.querySelector('.notice'); return n ? [n.className, n.textContent] : null",
    );
    return !!seen && seen[0] === `notice notice-${kind}` && seen[1] === text;
  };
  await until(check, "the notice", timeoutMs).catch((error) => {
    throw new Error(`expected the ${kind} notice ${JSON.stringify(text)}, saw ${JSON.stringify(seen)}`, {
      cause: error,
    });
  });
}

/** The X clipboard (CLIPBOARD selection) of the test's display. */
export function readClipboard() {
  try {
    return execFileSync("xclip", ["-o", "-selection", "clipboard"], { encoding: "utf8", timeout: 5000 });
  } catch {
    return null;
  }
}

/** Puts a marker on the clipboard, so a later read shows whether the app replaced it. */
export function seedClipboard(text) {
  execFileSync("xclip", ["-i", "-selection", "clipboard"], {
    input: text,
    timeout: 5000,
    stdio: ["pipe", "ignore", "ignore"],
  });
}

export async function waitClipboard(expected, timeoutMs = 10000) {
  let text;
  await until(() => (text = readClipboard()) === expected, "the clipboard", timeoutMs).catch((error) => {
    throw new Error(`clipboard holds ${JSON.stringify(text)}, not ${JSON.stringify(expected)}`, {
      cause: error,
    });
  });
  return text;
}
