// What telling the reader what a reload changed costs on a 1 MB document with
// ten scattered changes, in the real app's web view: the block comparison,
// the marks put on the page, and taking them off, against the reload's own
// render cycle. Also the two fall-backs the comparison has: a whole rewrite,
// and one paragraph at the word-comparison limit.
// Run after a build:  xvfb-run -a node bench/changes-bench.mjs [runs]
import { launch } from "../e2e/lib/harness.js";
import { benchPageCode } from "./pageCode.mjs";

const runs = Number(process.argv[2] ?? 7);

const MEASURE = `
  const done = arguments[arguments.length - 1];
  const runs = arguments[0];
  (async () => {
    const bench = window.__lumvarBench.changes;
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
    const timings = bench.measureChanges(body, runs);
    pane.remove();
    return timings;
  })().then((value) => done(JSON.stringify({ ok: true, value })), (error) => done(JSON.stringify({ ok: false, error: String(error) })));`;

const installPageCode = benchPageCode();
const app = await launch();
try {
  await installPageCode(app);
  await app.driver.manage().setTimeouts({ script: 600_000 });
  const answer = JSON.parse(await app.driver.executeAsyncScript(MEASURE, runs));
  if (!answer.ok) throw new Error(answer.error);
  const t = answer.value;
  const ms = (value) => `${value.toFixed(2).padStart(8)} ms`;
  console.log(
    `change marks on a ${(t.chars / 1e6).toFixed(2)} M-character document (${t.blocks} blocks), 10 scattered changes, median of ${runs}:`,
  );
  console.log(`  reload render cycle (baseline)    ${ms(t.renderMs)}`);
  console.log(`  block comparison                  ${ms(t.diffMs)}`);
  console.log(
    `  comparison + marks on the page    ${ms(t.markMs)}   (${((t.markMs / t.renderMs) * 100).toFixed(1)}% of the render cycle; aim: at most 20 ms) — ${t.marks} marks`,
  );
  console.log(`  clearing the marks                ${ms(t.clearMs)}`);
  console.log(
    `  whole document rewritten          ${ms(t.rewriteMs)}   (line search gives up, blocks matched instead)`,
  );
  console.log(
    `  one paragraph at the word limit (${t.wordLimit} words): ${t.wordsAtLimitMs[0].toFixed(2)} ms with 1% changed, ${t.wordsAtLimitMs[1].toFixed(2)} ms with 55% changed`,
  );
} finally {
  await app.quit();
}
