import { launch } from "../e2e/lib/harness.js";
import { benchPageCode } from "./pageCode.mjs";
const install = benchPageCode();
const app = await launch();
try {
  await install(app);
  await app.driver.manage().setTimeouts({ script: 600_000 });
  const out = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const pane = document.createElement("div");
    pane.className = "markdown-pane";
    pane.style.cssText = "position:fixed;inset:0;z-index:10;background:Canvas";
    const scroller = document.createElement("div"); scroller.className = "markdown-scroller";
    const body = document.createElement("div"); body.className = "markdown-body";
    scroller.append(body); pane.append(scroller); document.body.append(pane);
    const b = window.__lumvarBench;
    const text = b.render.buildBenchDocument();
    const res = [];
    const tgt = (content) => ({ filePath: "/bench/doc.md", content, roots: ["/bench"], reuseKey: "k", copyText: () => Promise.resolve(), onNotice: () => undefined });
    window.__lumvarBench.renderBody(body, tgt(text));
    void body.offsetHeight;
    for (let i = 0; i < 3; i++) {
      const next = b.reload.rewriteParagraph(text, 0.3 + i * 0.2, "edit" + i);
      const marks = [];
      const recs = []; const obs = new MutationObserver((r) => recs.push(...r)); obs.observe(body, { childList: true, attributes: true, subtree: true });
      let t = performance.now();
      window.__lumvarBench.renderBody(body, tgt(next), (p) => { const n = performance.now(); marks.push(p + " " + (n - t).toFixed(0)); t = n; });
      void getComputedStyle(body.lastElementChild).position;
      let n = performance.now(); marks.push("style " + (n - t).toFixed(0)); t = n;
      void body.offsetHeight;
      n = performance.now(); marks.push("layout " + (n - t).toFixed(0)); t = n;
      obs.takeRecords().forEach((r) => recs.push(r)); obs.disconnect();
      const kinds = {}; for (const r of recs) { const k = r.type + ":" + (r.target === body ? "body" : r.target.nodeName) + ":" + (r.attributeName ?? "") ; kinds[k] = (kinds[k] ?? 0) + 1; }
      res.push(marks.join(", ") + " :: " + JSON.stringify(kinds));
    }
    done(res.join("\\n"));`);
  console.log(out);
} finally { await app.quit(); }
