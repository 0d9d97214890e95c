// What the page benchmarks share: the real app launched with the benchmarks'
// page code at hand, and a measurement run in the app's own page inside a pane
// laid out as the app lays one out (scroller, centred body at the window's
// width), so style, layout and rectangles cost what they cost the reader.
import { fileURLToPath } from "node:url";
import { startApp } from "../e2e/lib/fixture.js";
import { launch } from "../e2e/lib/harness.js";
import { benchPageCode } from "./pageCode.mjs";

// Runs the measurement's code (the body of an async function that sees
// `bench`, `scroller`, `body` and `args`) in a fresh pane on top of the app,
// and answers in JSON text, which WebDriver hands back exactly as it was. The
// code is put into the script's text: the page's security policy allows no
// code made from a string at run time.
const inPane = (code) => `
  const done = arguments[arguments.length - 1];
  const args = [...arguments].slice(0, -1);
  const bench = window.__lumvarBench;
  (async () => {
    const pane = document.createElement("div");
    pane.className = "markdown-pane";
    pane.style.cssText = "position:fixed;inset:0;z-index:10;background:Canvas";
    const scroller = document.createElement("div");
    scroller.className = "markdown-scroller";
    const body = document.createElement("div");
    body.className = "markdown-body";
    scroller.append(body);
    pane.append(scroller);
    document.body.append(pane);
    try {
      ${code}
    } finally {
      pane.remove();
    }
  })().then(
    (value) => done(JSON.stringify({ ok: true, value })),
    (error) => done(JSON.stringify({ ok: false, error: String(error) })),
  );`;

// A document the app opens at launch when the benchmark names none: the
// document view, and with it its style sheet, is loaded with a pane's first
// document, and the measuring pane needs that style sheet to be laid out as
// the reader's is.
const FIRST_DOCUMENT = fileURLToPath(new URL("../examples/README.md", import.meta.url));

/**
 * Builds the page code, then launches the app (`launch`'s options; with no
 * paths it opens an example document) and hands it back with
 * `measureInPane(code, ...args)`. That puts the page code into the page on
 * its first use, once the main pane shows its document, so whatever the
 * benchmark times before (a library's first load, say) runs in the page as a
 * reader's would.
 */
export async function launchBenchApp({ paths = [FIRST_DOCUMENT], ...options } = {}) {
  const installPageCode = benchPageCode();
  const app = await launch({ paths, ...options });
  let installed = false;
  app.measureInPane = async (code, ...args) => {
    if (!installed) {
      await app.waitFor(
        "return !!document.querySelector('.pane:not(.pane-right) .markdown-body > *')",
        30_000,
      );
      await installPageCode(app);
      await app.driver.manage().setTimeouts({ script: 600_000 });
      installed = true;
    }
    const answer = JSON.parse(await app.driver.executeAsyncScript(inPane(code), ...args));
    if (!answer.ok) throw new Error(answer.error);
    return answer.value;
  };
  return app;
}

/**
 * Launches the app on a fresh folder holding `files` (name: text), once the
 * tree lists the file named `shown`, with asynchronous scripts allowed
 * `scriptMs` to finish. Resolves to { app, base, stop }.
 */
export async function launchOnFiles(name, files, shown, scriptMs) {
  const run = await startApp({
    name: `bench-${name}`,
    files,
    ready: `return [...document.querySelectorAll(".tree-file")].some((b) => b.textContent.includes(${JSON.stringify(shown)}))`,
  });
  try {
    await run.app.driver.manage().setTimeouts({ script: scriptMs });
  } catch (error) {
    await run.stop();
    throw error;
  }
  return run;
}
