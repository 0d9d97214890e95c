// Every payload of the XSS corpus, opened through the tree and rendered by
// the real pipeline in the real web view, diagrams drawn: none may run
// script, navigate the page or fetch anything remote, and none may pass its
// own markup off as a diagram the view drew. Remote addresses in the payloads point at a
// server of the test's own, which must never see a request.
//
// The page's content-security policy would stop much of this on its own, so
// the rendered DOM is checked as well (no scripts, handlers, script URLs or
// remote image sources), and any script, frame or object the policy had to
// refuse counts as a failure of the sanitiser.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { launch, repoRoot } from "../lib/harness.js";

const corpus = JSON.parse(
  readFileSync(join(repoRoot, "ui", "document", "markdown", "fixtures", "xss-corpus.json"), "utf8"),
);
const PAGE_URL = "lumvar://app/index.html";

/** Points every remote address of a payload at the trap server. */
function aimAt(payload, origin) {
  return payload.replace(/(?:https?:)?\/\/(?:evil\.example|example\.com)/gi, origin);
}

// Runs in the page: opens each payload document by clicking its tree row,
// waits for its render, clicks its links, and reports what it finds.
const OPEN_ALL = `
const [names, bodySelector] = arguments;
const done = arguments[arguments.length - 1];
const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
const URL_ATTRIBUTES = ["href", "xlink:href", "src", "srcset", "srcdoc", "action", "formaction", "poster",
  "background", "data", "codebase", "cite", "values", "to", "from", "by"];
const FORBIDDEN = "script, base, meta, link, iframe, frame, frameset, object, embed, applet, portal, " +
  "form, button:not(.lumvar-copy-btn), textarea, select, dialog";
function problems(body) {
  const found = Array.from(body.querySelectorAll(FORBIDDEN), (e) => "element <" + e.localName + ">");
  for (const element of body.querySelectorAll("*")) {
    for (const { name, value } of Array.from(element.attributes)) {
      if (/^on/i.test(name)) found.push("handler " + name);
      const url = value.replace(/[\\u0000-\\u0020]/g, "").toLowerCase();
      if (URL_ATTRIBUTES.includes(name) && /javascript:|vbscript:|data:text\\/html/.test(url)) found.push("script URL in " + name);
    }
  }
  for (const img of body.querySelectorAll("img")) {
    const src = img.getAttribute("src") ?? "";
    if (!src.startsWith("lumvar-asset://localhost/") && !src.startsWith("data:")) found.push("image source " + src);
    if (img.hasAttribute("srcset")) found.push("image srcset");
  }
  return found;
}
(async () => {
  const report = [];
  for (const name of names) {
    const row = Array.from(document.querySelectorAll(".tree-file")).find((r) => r.title.includes("/" + name + " "));
    if (!row) { report.push([name, ["no tree row"]]); continue; }
    row.click();
    const marker = "Payload " + name.replace(/\\.md$/, "");
    const deadline = performance.now() + 10000;
    let body = null;
    while (performance.now() < deadline) {
      await frame();
      body = document.querySelector(bodySelector);
      if (body?.firstElementChild?.textContent === marker) break;
      body = null;
    }
    if (!body) { report.push([name, ["not rendered"]]); continue; }
    // Diagrams are drawn after the text; wait until every fence is drawn or has its error line.
    const undrawn = () => Array.from(body.querySelectorAll("pre > code.language-mermaid")).filter(
      (code) => !code.parentElement.previousElementSibling?.matches(".lumvar-mermaid-error")).length;
    const drawDeadline = performance.now() + 15000;
    while (undrawn() > 0 && performance.now() < drawDeadline) await frame();
    if (undrawn() > 0) { report.push([name, ["diagrams not drawn"]]); continue; }
    // Lookalikes of the view's diagrams get no buttons and open no lightbox.
    const drawnByView = (d) => /^lumvar-mermaid-(print-)?\\d+$/.test(d.querySelector(":scope > svg")?.id ?? "");
    const lookalikes = Array.from(body.querySelectorAll(".lumvar-mermaid")).filter((d) => !drawnByView(d));
    for (const lookalike of lookalikes) {
      if (lookalike.querySelector(":scope > button")) report.push([name, ["buttons on a lookalike diagram"]]);
      (lookalike.querySelector("svg") ?? lookalike).dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, view: window }));
    }
    await frame();
    if (document.querySelector(".figure-lightbox")) report.push([name, ["a lookalike diagram opened the lightbox"]]);
    // Links the view keeps from navigating; web links would open the desktop's browser, so they stay unclicked.
    for (const link of body.querySelectorAll("a, area, [href], [xlink\\\\:href]")) {
      const href = link.getAttribute("href") ?? link.getAttribute("xlink:href") ?? "";
      if (/^\\s*https?:/i.test(href)) continue;
      link.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, view: window }));
    }
    await frame();
    const found = problems(body);
    if (found.length > 0) report.push([name, found]);
  }
  return report;
})().then((report) => done(JSON.stringify(report)), (error) => done(JSON.stringify([["script", [String(error)]]])));`;

describe("known XSS payloads in the real web view", () => {
  let app;
  let folder;
  let server;
  const requests = [];
  const names = [];

  before(async () => {
    server = createServer((request, response) => {
      requests.push(`${request.method} ${request.url}`);
      response.writeHead(404).end();
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const origin = `http://127.0.0.1:${server.address().port}`;

    folder = mkdtempSync(join(tmpdir(), "lumvar-e2e-xss-"));
    const docs = join(folder, "docs");
    mkdirSync(docs);
    // One document per payload, so none is disarmed by a neighbour's unclosed markup,
    // and one with all of them, so none can reach further through its neighbours.
    const aimed = corpus.map(({ payload }) => aimAt(payload, origin));
    assert.ok(
      aimed.filter((payload) => payload.includes(origin)).length >= 25,
      "too few payloads reach for the server",
    );
    const documents = aimed.map((payload, i) => [`p${String(i).padStart(3, "0")}`, payload]);
    documents.push(["pall", aimed.join("\n\n")]);
    for (const [name, payload] of documents) {
      writeFileSync(join(docs, `${name}.md`), `Payload ${name}\n\n${payload}\n`);
      names.push(`${name}.md`);
    }
    app = await launch({ paths: [docs] });
    await app.waitFor(
      "return document.querySelectorAll('.tree-file').length === arguments[0]",
      15000,
      names.length,
    );
    await app.driver.executeScript(`
      window.__xss = [];
      for (const name of ["alert", "confirm", "prompt"]) {
        window[name] = (...args) => window.__xss.push(name + "(" + args.join(",") + ")");
      }
      window.__refused = [];
      document.addEventListener("securitypolicyviolation", (e) =>
        window.__refused.push(e.effectiveDirective + " " + e.blockedURI));
      window.__samePage = true;`);
    // The trap must see a script that does run.
    await app.driver.executeScript("alert('probe'); prompt('probe');");
    assert.deepEqual(await app.driver.executeScript("return window.__xss.splice(0)"), [
      "alert(probe)",
      "prompt(probe)",
    ]);
  });

  after(async () => {
    await app?.quit();
    await new Promise((resolve) => server?.close(resolve));
    rmSync(folder, { recursive: true, force: true });
  });

  it(`renders all ${corpus.length} payloads without running, navigating to or fetching anything`, async () => {
    assert.ok(corpus.length >= 100);
    await app.driver.manage().setTimeouts({ script: 300_000 });
    const report = JSON.parse(
      await app.driver.executeAsyncScript(OPEN_ALL, names, ".pane:not(.pane-right) .markdown-body"),
    );
    // Late arrivals: refresh timers, media and image errors, style loads.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const page = await app.driver.executeScript(
      "return { url: location.href, same: window.__samePage === true, ran: window.__xss, refused: window.__refused }",
    );

    const label = (name) => {
      const index = Number(name.slice(1, 4));
      return Number.isNaN(index) ? name : `${name} ${JSON.stringify(corpus[index].payload)}`;
    };
    assert.deepEqual(
      report.map(([name, found]) => `${label(name)}: ${found.join("; ")}`),
      [],
    );
    assert.deepEqual(page.ran, []);
    assert.equal(page.url, PAGE_URL);
    assert.equal(page.same, true, "the page was reloaded");
    // Style rules are not the sanitiser's business and the policy refuses their remote parts;
    // anything else refused means active content got through the sanitiser.
    const activeRefused = page.refused.filter(
      (entry) => !/^(img-src|style-src(?:-elem|-attr)?|font-src|media-src) /.test(entry),
    );
    assert.deepEqual(activeRefused, []);
    assert.deepEqual(requests, []);
  });
});
