// The document view's whole render cycle (highlight, sanitise, post-passes,
// insertion and layout) against markdown-it's bare render of the same 1 MB
// document, both timed in the same page of the real app's web view.
// Run after a build:  xvfb-run -a node bench/render-bench.mjs [runs]
import { launch } from "../e2e/lib/harness.js";
import { benchPageCode } from "./pageCode.mjs";

const runs = Number(process.argv[2] ?? 7);

// A pane laid out as the app lays one out (scroller, centred body at the
// window's width), so layout and style costs are the reader's.
const MEASURE = `
  const done = arguments[arguments.length - 1];
  const runs = arguments[0];
  (async () => {
    const bench = window.__lumvarBench.render;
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
    const text = bench.buildBenchDocument();
    // One unmeasured pass warms the engines and the page's style caches.
    bench.measureRender(body, text, 1);
    const timings = bench.measureRender(body, text, runs);
    const blocks = body.querySelectorAll("pre > code").length;
    const height = body.offsetHeight;
    pane.remove();
    return { ...timings, chars: text.length, blocks, height };
  })().then((value) => done(JSON.stringify({ ok: true, value })), (error) => done(JSON.stringify({ ok: false, error: String(error) })));`;

const installPageCode = benchPageCode();
const app = await launch();
try {
  await installPageCode(app);
  await app.driver.manage().setTimeouts({ script: 600_000 });
  const answer = JSON.parse(await app.driver.executeAsyncScript(MEASURE, runs));
  if (!answer.ok) throw new Error(answer.error);
  const { bareMs, cycleMs, ratio, phases, rerenderMs, chars, blocks, height } = answer.value;
  const ms = (value) => `${value.toFixed(0).padStart(6)} ms`;
  console.log(
    `render of a ${(chars / 1e6).toFixed(2)} M-character document (${blocks} code blocks, ${height} px tall), median of ${runs} runs:`,
  );
  console.log(`                                   first    again`);
  console.log(`  markdown-it render alone       ${ms(bareMs)}`);
  console.log(`  whole render cycle             ${ms(cycleMs)} ${ms(rerenderMs)}`);
  for (const [phase, [first, again]] of Object.entries(phases))
    console.log(`    ${phase.padEnd(27)}${ms(first)} ${ms(again)}`);
  console.log(
    `  cycle / markdown-it            ${ratio.toFixed(2).padStart(8)}x${(rerenderMs / bareMs).toFixed(2).padStart(8)}x   (aim: at most 2x)`,
  );
  console.log(`  ("again": the same text rendered once more, as on a reload or a change of colour scheme;`);
  console.log(
    `   "copy buttons" holds the page's style recalculation, which its position check brings forward)`,
  );
} finally {
  await app.quit();
}
