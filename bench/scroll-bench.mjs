// What keeping the reader's place costs on a 1 MB document, in the real app's
// web view: a capture per frame while scrolling (against reading every
// block's rectangle, as a capture without the hint would), and the restore
// after a reload (against the reload's own render cycle).
// Run after a build:  xvfb-run -a node bench/scroll-bench.mjs [runs]
import { launchBenchApp } from "./launchApp.mjs";

const runs = Number(process.argv[2] ?? 7);

const MEASURE = `
  const [runs] = args;
  const timings = bench.scroll.measureScroll(scroller, body, runs);
  return { ...timings, chars: bench.scroll.buildBenchDocument().length };`;

const app = await launchBenchApp();
try {
  const t = await app.measureInPane(MEASURE, runs);
  const ms = (value) => `${value.toFixed(2).padStart(8)} ms`;
  console.log(
    `scroll memory on a ${(t.chars / 1e6).toFixed(2)} M-character document (${t.blocks} indexed blocks, ${t.scrollHeight} px tall):`,
  );
  console.log(
    `  capture per frame, scrolling      ${(t.captureUs / 1000).toFixed(4).padStart(8)} ms   (${t.captureUs.toFixed(1)} µs; aim: well under 1 ms)`,
  );
  console.log(
    `  capture reading every block       ${(t.fullScanUs / 1000).toFixed(4).padStart(8)} ms   (${(t.fullScanUs / Math.max(t.captureUs, 0.01)).toFixed(0)}x the capture from the hint)`,
  );
  console.log(`  capture after a jump top → end    ${ms(t.jumpMs)}`);
  console.log(`  reload, median of ${runs}:`);
  console.log(`    render cycle (baseline)         ${ms(t.renderMs)}`);
  console.log(
    `    keeping the place               ${ms(t.restoreMs)}   (${((t.restoreMs / t.renderMs) * 100).toFixed(1)}% of the render cycle)`,
  );
  console.log(`      index rebuild                 ${ms(t.phasesMs.index)}`);
  console.log(`      line remap (text diff)        ${ms(t.phasesMs.remap)}`);
  console.log(`      find, scroll, capture         ${ms(t.phasesMs.rest)}`);
  console.log(`    anchor drift after the reload   ${t.driftPx.toFixed(2).padStart(8)} px`);
} finally {
  await app.quit();
}
