// What formulas add to the document view's render cycle: the render
// benchmark's 1 MB document with 200 inline and 20 display formulas spread
// through it, against the same document without them, both timed in the same
// page of the real app's web view; and the app's own one-off load of KaTeX
// (chunk, style sheet), which the first document with math waits for.
// Run after a build:  xvfb-run -a node bench/math-bench.mjs [runs]
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { launchBenchApp } from "./launchApp.mjs";

const runs = Number(process.argv[2] ?? 7);

const MEASURE = `
  const timings = await bench.render.measureMath(body, args[0]);
  return { ...timings, height: body.offsetHeight };`;

// The app loads KaTeX for a document with math, as a reader's first such
// document would; its style sheet and fonts then serve the benchmark's
// formulas too. The user-timing marks give the load's own time.
const folder = mkdtempSync(path.join(tmpdir(), "lumvar-math-bench-"));
const first = path.join(folder, "first.md");
writeFileSync(first, "# First formula\n\n$$\ne^{i\\pi} + 1 = 0\n$$\n");

const app = await launchBenchApp({ paths: [first] });
try {
  await app.waitFor("return !!document.querySelector('.markdown-body .katex')", 60_000);
  const loadMs = await app.driver.executeScript(
    `const [start] = performance.getEntriesByName("lumvar:katex-load");
     const [end] = performance.getEntriesByName("lumvar:katex-loaded");
     return end.startTime - start.startTime;`,
  );
  const { plainMs, mathMs, againMs, typesetMs, formulas, height } = await app.measureInPane(MEASURE, runs);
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
