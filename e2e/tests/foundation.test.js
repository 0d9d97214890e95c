import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { withApp } from "../lib/fixture.js";
import { sleep } from "../lib/screen.js";

describe("the window and the bridge", () => {
  let app;
  withApp({
    ready: "return document.readyState === 'complete' && !!document.querySelector('#root > *')",
    started: (run) => ({ app } = run),
  });

  it("shows the UI page titled Lumvar with the root rendered", async () => {
    assert.equal(await app.driver.getTitle(), "Lumvar");
    const url = await app.driver.getCurrentUrl();
    assert.equal(url, "lumvar://app/index.html");
    assert.ok(await app.driver.executeScript("return document.querySelector('#root').children.length > 0"));
  });

  it("loads its stylesheet and a lazily imported chunk under the page's policy", async () => {
    const sheets = await app.driver.executeScript("return document.styleSheets.length");
    assert.ok(sheets >= 1, "the stylesheet applied");
    // The document view is a module chunk of its own, imported when a pane
    // first reads a document; its hashed name is in the entry script that
    // asks for it. A query of the probe's own (the scheme serves by path)
    // makes the import a fresh fetch from the app's scheme, whatever the
    // window has loaded.
    const probe = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const entry = document.querySelector("script[type=module][src]").src;
      fetch(entry)
        .then((response) => response.text())
        .then((code) => {
          const name = /MarkdownView-[\\w-]+\\.js/.exec(code)?.[0];
          if (!name) throw new Error("the entry script names no document view chunk");
          return import(new URL(name + "?probe=" + Date.now(), entry).href);
        })
        .then(
          (module) => done(JSON.stringify({ ok: true, view: typeof module.MarkdownView })),
          (error) => done(JSON.stringify({ ok: false, error: String(error) })),
        );`);
    assert.deepEqual(JSON.parse(probe), { ok: true, view: "function" });
  });

  it("answers a command through window.lumvar.invoke", async () => {
    assert.deepEqual(await app.invoke("shell:app.version", {}), { ok: true, value: "1.0.0" });
  });

  it("rejects unknown names and bad arguments with the exact texts", async () => {
    assert.deepEqual(await app.invoke("no_such_command", {}), {
      ok: false,
      error: "Command no_such_command not found",
    });
    assert.deepEqual(await app.invoke("Take_pending_open_paths", {}), {
      ok: false,
      error: "Command Take_pending_open_paths not found",
    });
    assert.deepEqual(await app.invoke("shell:theme.set", { theme: 7 }), {
      ok: false,
      error:
        "invalid args `theme` for command `shell:theme.set`: invalid type: integer `7`, expected a string",
    });
  });

  it("does not run an inline script inserted into the page", async () => {
    const ran = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      window.__inlineRan = false;
      const s = document.createElement("script");
      s.textContent = "window.__inlineRan = true";
      document.body.appendChild(s);
      const img = document.createElement("img");
      img.setAttribute("onerror", "window.__inlineRan = true");
      img.src = "data:,broken";
      document.body.appendChild(img);
      // Proving a negative: the broken image's error handler would have run by now.
      setTimeout(() => done(window.__inlineRan), 300);`);
    assert.equal(ran, false);
  });

  it("never navigates away from the page", async () => {
    await app.driver.executeScript("window.location.href = 'https://example.invalid/'");
    // Proving a negative: a navigation the view let through would have begun by now.
    await sleep(300);
    assert.equal(await app.driver.getCurrentUrl(), "lumvar://app/index.html");
  });

  it("saves a screenshot of the window", async () => {
    const file = await app.screenshot("foundation");
    console.log(`screenshot: ${file}`);
  });
});
