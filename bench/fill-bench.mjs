// A 1 MB log opened from the tree in the real app, as a reader opens it: when
// its first screen shows, when all of it is in (the busy mark gone), and
// meanwhile the longest time the page could not answer input (a 5 ms timer's
// longest wait) and the longest time between two painted frames. The page
// benchmarks time the render alone; this one holds what the app does around
// it. Between opens another file is shown, so each open renders anew.
// Run after a build:  xvfb-run -a node bench/fill-bench.mjs [runs]
import { launchOnFiles } from "./launchApp.mjs";
import { largeDocument } from "./largeDocument.mjs";
import { median } from "./stats.mjs";

const runs = Number(process.argv[2] ?? 3);
if (!Number.isInteger(runs) || runs < 1) {
  console.error("usage: node bench/fill-bench.mjs [runs]   (runs: a whole number of at least 1)");
  process.exit(2);
}

const OPEN = `
  const done = arguments[arguments.length - 1];
  const row = [...document.querySelectorAll(".tree-file")].find((b) => b.textContent.includes("log.md"));
  const start = performance.now();
  let first = null, lastBusy = 0, last = start, longestWait = 0, lastFrame = null, longestFrame = 0, stop = false;
  const frame = (now) => {
    if (first !== null && lastFrame !== null) longestFrame = Math.max(longestFrame, now - lastFrame);
    lastFrame = now;
    if (!stop) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const sampler = setInterval(() => {
    const now = performance.now();
    if (first !== null) longestWait = Math.max(longestWait, now - last);
    last = now;
    const heading = document.querySelector(".pane:not(.pane-right) .markdown-body > h1");
    if (first === null && heading?.textContent === "Large log") first = now - start;
    if (document.querySelector(".pane:not(.pane-right) .pane-busy")) lastBusy = now - start;
    // All in once the busy mark has been gone for half a second.
    if ((first !== null && now - start - lastBusy > 500) || now - start > 60000) {
      stop = true;
      clearInterval(sampler);
      done(JSON.stringify({ first, filled: lastBusy, longestWait, longestFrame }));
    }
  }, 5);
  row.click();`;

const SHOW_OTHER = `[...document.querySelectorAll(".tree-file")].find((b) => b.textContent.includes("other.md")).click()`;

const text = largeDocument(1_000_000);
const run = await launchOnFiles(
  "fill",
  { "log.md": text, "other.md": "# Other\n\nA short file.\n" },
  "log.md",
  120_000,
);
const { app } = run;
try {
  const results = [];
  for (let run = 0; run < runs; run += 1) {
    results.push(JSON.parse(await app.driver.executeAsyncScript(OPEN)));
    await app.driver.executeScript(SHOW_OTHER);
    await app.waitFor(
      "return document.querySelector('.pane:not(.pane-right) .markdown-body > h1')?.textContent === 'Other'",
    );
  }
  const ms = (value) => `${value.toFixed(0).padStart(6)} ms`;
  const worst = (key) => Math.max(...results.map((one) => one[key]));
  console.log(
    `opening a ${(text.length / 1e6).toFixed(2)} M-character log from the tree, ${runs} opens (median; worst for the waits):`,
  );
  console.log(
    `  first screen shown                     ${ms(median(results.map((one) => one.first)))}   (aim: at most 300 ms)`,
  );
  console.log(`  all of it in (busy mark gone)          ${ms(median(results.map((one) => one.filled)))}`);
  console.log(`  longest wait of a 5 ms timer meanwhile ${ms(worst("longestWait"))}   (aim: at most 50 ms)`);
  console.log(`  longest time between two frames        ${ms(worst("longestFrame"))}`);
} finally {
  await run.stop();
}
