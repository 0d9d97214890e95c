// Reading the window the way a person does (the tree, the open-file list, the
// panes, the notices) and the two texts the app keeps in its data folder.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { clickButton, doubleClick, screenPointOf, until } from "./screen.js";

/** A stored text of the data folder parsed, or null while there is none. */
export function stored(dataDir, name) {
  const file = join(dataDir, name);
  return existsSync(file) ? JSON.parse(readFileSync(file, "utf8")) : null;
}

/** Waits until the stored text `name` ("session.json") satisfies `check`; gives it back. */
export function storedWhen(dataDir, name, check, what) {
  return until(
    () => {
      const value = stored(dataDir, name);
      return value && check(value) ? value : null;
    },
    `${name} to hold ${what}`,
    15000,
  );
}

/**
 * The open-file list as shown: each entry's path (its tooltip less the note
 * in brackets that previews and missing files carry), flags, and which pane
 * shows it.
 */
export function openList(app) {
  return app.driver.executeScript(`
    return [...document.querySelectorAll(".open-item")].map((item) => ({
      path: item.querySelector(".open-row").title.replace(/ ?[(（][^/]*$/, ""),
      preview: !item.classList.contains("open-pinned"),
      missing: item.classList.contains("missing") && !!item.querySelector(".open-missing-mark"),
      main: item.classList.contains("active"),
      right: item.classList.contains("active-right"),
    }));`);
}

/** What each pane shows: its path, the document's text and the reload stamp, or null. */
export function panes(app) {
  return app.driver.executeScript(`
    const read = (pane) => pane && pane.querySelector(".pane-header-path") ? {
      path: pane.querySelector(".pane-header-path").title,
      text: pane.querySelector(".markdown-body")?.textContent ?? "",
      reloaded: pane.querySelector(".pane-header-reloaded")?.textContent ?? null,
    } : null;
    return {
      main: read(document.querySelector(".content > .pane:not(.pane-right)")),
      right: read(document.querySelector(".content > .pane-right")),
    };`);
}

/** The labels of the folders in the tree, in order. */
export function treeRoots(app) {
  return app.driver.executeScript(`return [...document.querySelectorAll(".tree-root")].map((r) => r.title);`);
}

/** Starts keeping every notice the window shows; `seen()` gives them back as [kind, text]. */
export async function recordNotices(app) {
  await app.driver.executeScript(`
    window.__notices = [];
    const note = (el) => {
      if (el.nodeType === 1 && el.classList.contains("notice")) {
        window.__notices.push([el.classList.contains("notice-error") ? "error" : "info", el.textContent]);
      }
    };
    document.querySelectorAll(".notice").forEach(note);
    new MutationObserver((changes) => changes.forEach((c) => c.addedNodes.forEach(note)))
      .observe(document.body, { childList: true, subtree: true });`);
  return {
    seen: () => app.driver.executeScript("return window.__notices.slice()"),
    clear: () => app.driver.executeScript("window.__notices.length = 0"),
  };
}

/** Waits for the notice on screen to be the one given (kind and exact text). */
export function noticeShown(app, kind, text) {
  return app.waitFor(
    `const n = document.querySelector(".notice");
     return !!n && n.classList.contains("notice-" + arguments[0]) && n.textContent === arguments[1];`,
    15000,
    kind,
    text,
  );
}

/** Clicks a file row of the tree: "click" previews, "double" keeps, "middle" opens on the right. */
export async function openFromTree(app, path, how = "click") {
  const row = await app.driver.wait(async () => {
    const rows = await app.driver.findElements(By.css(".tree-file"));
    for (const candidate of rows) {
      if ((await candidate.getAttribute("title")).startsWith(`${path} (`)) return candidate;
    }
    return null;
  }, 15000);
  // The middle button and the double click go through the X server:
  // WebDriver's middle button ends in a left click in this web view, and its
  // second click of a double click is aimed at whatever the first one left
  // focused (the document, after a click on a file), not at the row.
  if (how === "middle") await clickButton(2, await screenPointOf(app, row));
  else if (how === "double") await doubleClick(await screenPointOf(app, row));
  else await row.click();
}

/**
 * Clicks the Open Files row of `path`, waiting for it: the list re-renders
 * when a reload or a save lands, so the row found may be replaced before
 * the click and is looked up again.
 */
export async function openFromList(app, path) {
  await app.driver.wait(async () => {
    try {
      const rows = await app.driver.findElements(By.css(".open-row"));
      for (const row of rows) {
        const title = await row.getAttribute("title");
        if (title === path || title.startsWith(`${path} `)) {
          await row.click();
          return true;
        }
      }
    } catch (error) {
      if (error.name !== "StaleElementReferenceError") throw error;
    }
    return false;
  }, 15000);
}

/** Waits for a pane to show `path` with `text` somewhere in its document. */
export function paneShows(app, pane, path, text = "") {
  return until(async () => {
    const shown = (await panes(app))[pane];
    return shown && shown.path === path && shown.text.includes(text);
  }, `the ${pane} pane to show ${path}`);
}

/** The main pane's document body. */
export const MAIN_BODY = ".pane:not(.pane-right) .markdown-body";

/** Runs `script` in the page with `body` bound to the main pane's document body. */
export function inMainBody(app, script, ...args) {
  return app.driver.executeScript(
    `const body = document.querySelector(${JSON.stringify(MAIN_BODY)}); ${script}`,
    ...args,
  );
}

/** Opens `path` from the tree in the main pane and waits until it shows `text`. */
export async function showInMain(app, path, text) {
  await openFromTree(app, path);
  await paneShows(app, "main", path, text);
}

/**
 * Waits for the start-up restore to be over: it applies the stored theme, and
 * once the app has written its settings a theme set by a test stays.
 */
export function startupRestored(app) {
  return until(() => existsSync(join(app.dataDir, "settings.json")), "settings.json to be written");
}

/** Sets the theme through the shell and waits until the page's colour scheme and paint follow. */
export async function useScheme(app, scheme) {
  const set = await app.invoke("shell:theme.set", { theme: scheme });
  if (!set.ok || set.value !== null)
    throw new Error(`setting the theme to ${scheme}: ${JSON.stringify(set)}`);
  await app.waitFor(
    "return matchMedia('(prefers-color-scheme: dark)').matches === arguments[0]",
    10000,
    scheme === "dark",
  );
  await app.driver.executeAsyncScript("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))");
}

/** Starts keeping what the page's security policy refuses; `seen()` gives it back as "directive url". */
export async function recordRefusals(app) {
  await app.driver.executeScript(`
    window.__refused = [];
    document.addEventListener("securitypolicyviolation", (e) =>
      window.__refused.push(e.effectiveDirective + " " + e.blockedURI));`);
  return { seen: () => app.driver.executeScript("return window.__refused.slice()") };
}

/**
 * Runs `script` in the page, which moves a scroller and returns it, and
 * resolves once the scroller's scroll event has been handled and the frame
 * after it has run: the view reads the reader's new place in that frame.
 */
export function scrollAndSettle(app, script, ...args) {
  return app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const scroller = (function () { ${script} }).apply(null, [...arguments].slice(0, -1));
     scroller.addEventListener(
       "scroll",
       () => requestAnimationFrame(() => requestAnimationFrame(() => done(scroller.scrollTop))),
       { once: true },
     );`,
    ...args,
  );
}

/**
 * Waits until no transition or animation that ends is running on the
 * element matching `selector` or inside it (the whole page when none is
 * given): a panel slid fully in, colours fully changed.
 */
export function animationsDone(app, selector = null) {
  return app.waitFor(
    `const el = arguments[0] ? document.querySelector(arguments[0]) : document;
     if (!el) return false;
     const running = el.getAnimations({ subtree: true }).filter(
       (a) => a.playState === "running" && a.effect?.getComputedTiming().endTime !== Infinity);
     return running.length === 0;`,
    10000,
    selector,
  );
}
