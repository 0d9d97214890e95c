// What formulas add to the document view's render cycle: the render
// benchmark's 1 MB document with 200 inline and 20 display formulas spread
// through it, against the same document without them, both timed in the same
// page of the real app's web view; and the app's own one-off load of KaTeX
// (chunk, style sheet), which the first document with math waits for.
// Run after a build:  xvfb-run -a node bench/math-bench.mjs [runs]
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { launch } from "../e2e/lib/harness.js";
import { benchPageCode } from "./pageCode.mjs";

const runs = Number(process.argv[2] ?? 7);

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
    const timings = await bench.measureMath(body, runs);
    const height = body.offsetHeight;
    pane.remove();
    return { ...timings, height };
  })().then((value) => done(JSON.stringify({ ok: true, value })), (error) => done(JSON.stringify({ ok: false, error: String(error) })));`;

// The app loads KaTeX for a document with math, as a reader's first such
// document would; its style sheet and fonts then serve the benchmark's
// formulas too. The user-timing marks give the load's own time.
const folder = mkdtempSync(path.join(tmpdir(), "lumvar-math-bench-"));
const first = path.join(folder, "first.md");
writeFileSync(first, "# First formula\n\n$$\ne^{i\\pi} + 1 = 0\n$$\n");

const installPageCode = benchPageCode();
const app = await launch({ paths: [first] });
try {
  await app.waitFor("return !!document.querySelector('.markdown-body .katex')", 60_000);
  const loadMs = await app.driver.executeScript(
    `const [start] = performance.getEntriesByName("lumvar:katex-load");
     const [end] = performance.getEntriesByName("lumvar:katex-loaded");
     return end.startTime - start.startTime;`,
  );
  await installPageCode(app);
  await app.driver.manage().setTimeouts({ script: 600_000 });
  const answer = JSON.parse(await app.driver.executeAsyncScript(MEASURE, runs));
  if (!answer.ok) throw new Error(answer.error);
  const { plainMs, mathMs, againMs, typesetMs, formulas, height } = answer.value;
  const ms = (value) => `${value.toFixed(1).padStart(8)} ms`;
  console.log(
    `math in the render cycle: ${formulas} formulas in the 1 MB benchmark document (${height} px tall), median of ${runs} runs:`,
  );
  console.log(`  the app loading KaTeX (chunk, style sheet), once per run   ${ms(loadMs)}`);
  console.log(`  whole cycle without formulas                               ${ms(plainMs)}`);
  console.log(
    `  whole cycle with formulas, none remembered                  ${ms(mathMs)}   (${(mathMs / plainMs).toFixed(2)}x)`,
  );
  console.log(
    `  whole cycle with formulas, rendered again (as on a reload)  ${ms(againMs)}   (${(againMs / plainMs).toFixed(2)}x)`,
  );
  console.log(`    the "math" step alone: first ${ms(typesetMs[0])}, again ${ms(typesetMs[1])}`);
  console.log(`    per formula, first: ${((typesetMs[0] / formulas) * 1000).toFixed(0)} µs`);
} finally {
  await app.quit();
  rmSync(folder, { recursive: true, force: true });
}
