// What a reload costs when a program rewrites one paragraph of a document
// that is open. In the page of the real app's web view: a 1 MB document
// reloaded with its unchanged blocks kept, against the same reload rendered
// whole; its first render, in one go and in slices, against the static floor
// (markdown-it with highlighting, the HTML put in as it is, laid out and
// painted, from a blank page). Then, in the running app
// as a reader sees it: a child process rewrites open documents of 10 KB to
// 1 MB, one paragraph at a time, and the time from each write to the new text
// on the page is taken, as the reload test takes it. The first render in
// slices: text → the first frame painted with the window filled (at the top,
// and at a remembered place far down); from there to the last slice, the
// longest time between two frames and the longest wait of a zero-delay
// timer; all of it in and painted against the floor.
// Run after a build:  xvfb-run -a node bench/reload-bench.mjs [runs]
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { filesInTree, startApp } from "../e2e/lib/fixture.js";
import { openFromTree, paneShows } from "../e2e/lib/page.js";
import { sleep } from "../e2e/lib/screen.js";
import { launchBenchApp } from "./launchApp.mjs";
import { spread } from "./stats.mjs";

const runs = Number(process.argv[2] ?? 7);
const ms = (value) => `${value.toFixed(0).padStart(6)} ms`;

let app = await launchBenchApp();
try {
  const t = await app.measureInPane("return bench.reload.measureReload(body, args[0]);", runs);
  console.log(
    `a ${(t.chars / 1e6).toFixed(2)} M-character document, one paragraph rewritten, median of ${runs}:`,
  );
  console.log(`  reload keeping unchanged blocks ${ms(t.reloadMs)}   (aim: at most 100 ms)`);
  console.log(`    of which the render           ${ms(t.reloadRenderMs)}`);
  console.log(`  the same reload rendered whole  ${ms(t.wholeMs)}`);
  console.log(`  reload / whole                  ${(t.reloadMs / t.wholeMs).toFixed(3).padStart(9)}x`);
  console.log(`  nodes kept                      ${t.kept} of ${t.nodes}`);
  console.log(
    `  (each: render, style and layout, change marks against the text before, scroll memory's block index)`,
  );
  for (const [step, value] of Object.entries(t.steps)) console.log(`    ${step.padEnd(30)}${ms(value)}`);
  const f = await app.measureInPane("return bench.reload.measureFirstScreen(scroller, body, args[0]);", runs);
  const ratio = (value) => `${(value / f.floorMs).toFixed(2).padStart(9)}x`;
  console.log(
    `first render of the same document, each from a blank page to a painted frame, median of ${runs}:`,
  );
  console.log(`  static floor (markdown-it + highlight, HTML put in as it is, layout)   ${ms(f.floorMs)}`);
  console.log(
    `  rendered in one go (sanitised, post-passes)                           ${ms(f.wholeMs)}${ratio(f.wholeMs)}`,
  );
  console.log(
    `  in slices, text → all of it in and painted                           ${ms(f.completeMs)}${ratio(f.completeMs)}`,
  );
  console.log(
    `    of which the main thread's work (first screen, slices, their frames) ${ms(f.busyMs)}${ratio(f.busyMs)}   (aim: at most 1.5x)`,
  );
  console.log(
    `  in slices, text → first screen painted, at the top                   ${ms(f.topMs)}   (aim: at most 300 ms)`,
  );
  console.log(
    `  the same at a place 80% down                                          ${ms(f.placeMs)}   (aim: at most 300 ms)`,
  );
  console.log(
    `  first screens that filled the window                                  ${f.filled} of ${f.screens}`,
  );
  console.log(`  from the first screen to the last slice (worst run):`);
  console.log(
    `    longest time between two frames                                     ${ms(f.longestFrameMs)}   (aim: at most 50 ms)`,
  );
  console.log(
    `    longest wait of a zero-delay timer (input's wait)                   ${ms(f.longestGapMs)}   (aim: at most 50 ms)`,
  );
  console.log(
    `    one slice's own work at most (not its layout)                       ${ms(f.longestSliceMs)}`,
  );
  console.log(
    `    one piece's own work at most (a task of its own; what input waits)  ${ms(f.longestPieceMs)}`,
  );
  console.log(
    `  the place's block moved on screen meanwhile (worst run)              ${f.placeDriftPx.toFixed(1).padStart(6)} px`,
  );
  if (process.env.RELOAD_BENCH_PAGE_ONLY) process.exit(0);
} finally {
  await app.quit();
}

// Prose paragraphs, a heading every ten, a code block every seven: about `chars` characters.
function documentOf(chars) {
  const words =
    "the agent appended another paragraph to its running notes while the reader kept reading".split(" ");
  const parts = ["# Notes", ""];
  let size = 0;
  for (let i = 1; size < chars; i += 1) {
    let part = Array.from({ length: 40 }, (_, w) => words[(i * 7 + w * 3) % words.length]).join(" ");
    part = `Paragraph ${i}: ${part} \`item_${i}\`.`;
    if (i % 10 === 0) part = `## Step ${i}\n\n${part}`;
    if (i % 7 === 0) part += `\n\n\`\`\`js\nconst step${i} = run(${i});\nconsole.log(step${i});\n\`\`\``;
    parts.push(part, "");
    size += part.length + 2;
  }
  return parts.join("\n");
}

/** Another program replaces the file's text in place, as a shell redirection does (the text on its input: a megabyte is too long for an argument). */
const rewrite = (path, text) => execFileSync("sh", ["-c", 'cat > "$1"', "sh", path], { input: text });

const sizes = [10_000, 50_000, 100_000, 1_000_000];
const writes = 20;
const texts = new Map(sizes.map((size) => [size, documentOf(size)]));
const run = await startApp({
  name: "bench-reload",
  files: Object.fromEntries([...texts].map(([size, text]) => [`doc-${size}.md`, text])),
  ready: filesInTree(sizes.length),
});
const folder = run.base;
app = run.app;
try {
  console.log(
    `\nwrite by another process → new text on the page, ${writes} writes each (one paragraph changed):`,
  );
  for (const [size, text] of texts) {
    const path = join(folder, `doc-${size}.md`);
    await openFromTree(app, path, "double");
    await paneShows(app, "main", path, "Paragraph 1:");
    await app.driver.executeScript(`
      window.__seenAt = {};
      const body = () => document.querySelector(".content > .pane .markdown-body");
      new MutationObserver(() => {
        const v = /Version (\\d+) here/.exec(body()?.querySelector("p:nth-of-type(2)")?.textContent ?? "")?.[1];
        if (v) window.__seenAt[v] ??= Date.now();
      }).observe(document.querySelector(".content"), { childList: true, subtree: true, characterData: true });`);
    const delays = [];
    for (let version = 1; version <= writes; version += 1) {
      // The second paragraph of the document is the one rewritten.
      const next = text.replace(/Paragraph 2: \w+/, `Paragraph 2: Version ${version} here`);
      rewrite(path, next);
      const written = Date.now();
      const seenAt = await app.waitFor("return window.__seenAt[arguments[0]]", 20000, String(version));
      delays.push(seenAt - written);
      await sleep(350);
    }
    const { p50, p95, max } = spread(delays);
    const label = size >= 1e6 ? `${size / 1e6} MB` : `${size / 1000} KB`;
    console.log(
      `  ${label.padEnd(7)} p50 ${ms(p50)}   p95 ${ms(p95)}   max ${ms(max)}${size <= 100_000 ? "   (aim: p95 at most 250 ms)" : ""}`,
    );
  }
  console.log("  (the watcher settles a burst of writes for about 200 ms before it tells the page)");
} finally {
  await run.stop();
}
