// What telling the reader what a reload changed costs on a 1 MB document with
// ten scattered changes, in the real app's web view: the block comparison,
// the marks put on the page, and taking them off, against the reload's own
// render cycle. Also the two fall-backs the comparison has: a whole rewrite,
// and one paragraph at the word-comparison limit.
// Run after a build:  xvfb-run -a node bench/changes-bench.mjs [runs]
import { launchBenchApp } from "./launchApp.mjs";

const runs = Number(process.argv[2] ?? 7);

const app = await launchBenchApp();
try {
  const t = await app.measureInPane("return bench.changes.measureChanges(body, args[0]);", runs);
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
