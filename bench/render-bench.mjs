// The document view's whole render cycle (highlight, sanitise, post-passes,
// insertion and layout) against markdown-it's bare render of the same 1 MB
// document, both timed in the same page of the real app's web view. Then a
// 5 MB file, far over the plain-text threshold, opened from the tree as a
// reader opens it: when its banner and first screen show, and the longest
// time the page could not answer input meanwhile.
// Run after a build:  xvfb-run -a node bench/render-bench.mjs [runs]
import { launchBenchApp, launchOnFiles } from "./launchApp.mjs";
import { largeDocument } from "./largeDocument.mjs";

const runs = Number(process.argv[2] ?? 7);

const MEASURE = `
  const [runs] = args;
  const text = bench.render.buildBenchDocument();
  // One unmeasured pass warms the engines and the page's style caches.
  bench.render.measureRender(body, text, 1);
  const timings = bench.render.measureRender(body, text, runs);
  const blocks = body.querySelectorAll("pre > code").length;
  return { ...timings, chars: text.length, blocks, height: body.offsetHeight };`;

let app = await launchBenchApp();
try {
  const { bareMs, cycleMs, ratio, phases, rerenderMs, chars, blocks, height } = await app.measureInPane(
    MEASURE,
    runs,
  );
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

// Clicks the file's row, then samples the page every 5 ms: a gap between two
// samples is time the page could not have answered a click or a key.
const OPEN_LARGE = `
  const done = arguments[arguments.length - 1];
  const row = [...document.querySelectorAll(".tree-file")].find((b) => b.textContent.includes("large.md"));
  const start = performance.now();
  let last = start, longest = 0, banner = null, firstScreen = null, busyShown = null, busyGone = null;
  const sampler = setInterval(() => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    const busy = document.querySelector(".pane-busy");
    if (busy && busyShown === null) busyShown = now - start;
    if (!busy && busyShown !== null && busyGone === null) busyGone = now - start;
    if (banner === null && document.querySelector(".plain-banner") && document.querySelector(".markdown-body pre.lumvar-plain")) {
      banner = now - start;
      requestAnimationFrame(() => requestAnimationFrame(() => (firstScreen = performance.now() - start)));
    }
    if ((firstScreen !== null && now - start > firstScreen + 3000) || now - start > 120000) {
      clearInterval(sampler);
      done(JSON.stringify({ banner, firstScreen, longest, busyShown, busyGone }));
    }
  }, 5);
  row.click();`;

const text = largeDocument(5_000_000);
const run = await launchOnFiles("large", { "large.md": text }, "large.md", 180_000);
app = run.app;
try {
  const shown = JSON.parse(await app.driver.executeAsyncScript(OPEN_LARGE));
  const at = (value) => (value === null ? "     never" : `${value.toFixed(0).padStart(6)} ms`);
  console.log(
    `\nopening a ${(text.length / 1e6).toFixed(2)} M-character file from the tree (plain-text mode):`,
  );
  console.log(`  banner and text in the page     ${at(shown.banner)}   (aim: within 1000 ms)`);
  console.log(`  first screen painted            ${at(shown.firstScreen)}`);
  console.log(`  busy indicator shown / gone     ${at(shown.busyShown)} / ${at(shown.busyGone)}`);
  console.log(`  longest time without input      ${at(shown.longest)}   (aim: at most 100 ms)`);
} finally {
  await run.stop();
}
