// A 5 MB Markdown file, far over the plain-text threshold, opened from the
// tree as a reader opens it, in the real app. Printed, each the median of the
// runs, all measured in this one run: the time to the banner, to the first
// screen painted and to the busy mark, the longest time the page could not
// answer input (beside the same with nothing opening, the machine's own
// share), and the longest round trip of a trivial host call made
// meanwhile (a stalled host main loop forwards no input to the page); and
// what the open is made of: the host's read and reply (a raw bridge call),
// decoding the reply, fetching a text handed over beside the reply, and the
// whole read through window.lumvar.invoke, beside a call that carries no text
// at all as the floor.
// Run after a build:  xvfb-run -a node bench/large-file-bench.mjs [runs]
import { join } from "node:path";
import { launchOnFiles } from "./launchApp.mjs";
import { largeDocument } from "./largeDocument.mjs";
import { median } from "./stats.mjs";

const runs = Number(process.argv[2] ?? 5);

// The parts of one open, timed in the page: the raw bridge round trip (the
// host reads the file and answers with JSON text), decoding that text,
// fetching the text when it comes beside the reply, the whole read as the UI
// calls it, and the round trip of a call that returns almost nothing.
const PARTS = `
  const done = arguments[arguments.length - 1];
  const path = arguments[0];
  (async () => {
    const handler = window.webkit.messageHandlers.lumvar;
    let start = performance.now();
    await handler.postMessage({ command: "shell:app.version", args: {} });
    const floorMs = performance.now() - start;
    start = performance.now();
    const text = await handler.postMessage({ command: "read_markdown_file", args: { path } });
    const readMs = performance.now() - start;
    start = performance.now();
    const envelope = JSON.parse(text);
    const parseMs = performance.now() - start;
    let fetchMs = null;
    if (envelope.beside) {
      start = performance.now();
      await (await fetch(envelope.beside.url)).text();
      fetchMs = performance.now() - start;
    }
    start = performance.now();
    const file = await window.lumvar.invoke("read_markdown_file", { path });
    const invokeMs = performance.now() - start;
    return { floorMs, readMs, parseMs, fetchMs, invokeMs, chars: file.content.length };
  })().then((value) => done(JSON.stringify({ ok: true, value })), (error) => done(JSON.stringify({ ok: false, error: String(error) })));`;

// Clicks the file's row, then watches the page: a 4 ms timer and animation
// frames; a gap between two timer ticks is time the page could not have
// answered a click or a key.
const OPEN = `
  const done = arguments[arguments.length - 1];
  const row = [...document.querySelectorAll(".tree-file")].find((b) => b.textContent.includes("large.md"));
  const start = performance.now();
  let last = start, longest = 0, banner = null, firstScreen = null, busyShown = null, busyGone = null, lastFrame = start, longestFrame = 0;
  // Trivial host calls one after another: each waits on the host's main loop.
  let pinging = true, longestPing = 0;
  const ping = () => {
    const sent = performance.now();
    window.webkit.messageHandlers.lumvar.postMessage({ command: "shell:app.version", args: {} }).then(() => {
      longestPing = Math.max(longestPing, performance.now() - sent);
      if (pinging) setTimeout(ping, 4);
    });
  };
  ping();
  const frame = () => {
    const now = performance.now();
    longestFrame = Math.max(longestFrame, now - lastFrame);
    lastFrame = now;
    if (busyGone === null || now - start < 3000) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const sampler = setInterval(() => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    // The mark shows after a moment; until then it is there but hidden.
    const busy = [...document.querySelectorAll(".pane-busy")].some((el) => getComputedStyle(el).visibility === "visible");
    if (busy && busyShown === null) busyShown = now - start;
    if (!busy && !document.querySelector(".pane-busy") && busyShown !== null && busyGone === null) busyGone = now - start;
    if (banner === null && document.querySelector(".plain-banner") && document.querySelector(".markdown-body pre.lumvar-plain")) {
      banner = now - start;
      requestAnimationFrame(() => requestAnimationFrame(() => (firstScreen = performance.now() - start)));
    }
    const settled = firstScreen !== null && (busyGone !== null || busyShown === null) && now - start > firstScreen + 500;
    if (settled || now - start > 120000) {
      clearInterval(sampler);
      pinging = false;
      done(JSON.stringify({ banner, firstScreen, longest, longestFrame, longestPing, busyShown, busyGone }));
    }
  }, 4);
  row.click();`;

// The same 4 ms timer with nothing opening, for as long as an open takes:
// the longest gap here is what the machine alone costs the page.
const IDLE = `
  const done = arguments[arguments.length - 1];
  const span = arguments[0];
  const start = performance.now();
  let last = start, longest = 0;
  const sampler = setInterval(() => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (now - start > span) {
      clearInterval(sampler);
      done(longest);
    }
  }, 4);`;

const SHOW_OTHER = `
  const done = arguments[arguments.length - 1];
  const row = [...document.querySelectorAll(".tree-file")].find((b) => b.textContent.includes("small.md"));
  row.click();
  const wait = () => (document.querySelector(".markdown-body h1") ? done(true) : setTimeout(wait, 20));
  wait();`;

const text = largeDocument(5_000_000);
const run = await launchOnFiles(
  "large",
  { "large.md": text, "small.md": "# Small\n\nA short file to show between the runs.\n" },
  "large.md",
  180_000,
);
const { app, base: folder } = run;
try {
  const parts = [];
  const opens = [];
  for (let run = 0; run < runs; run += 1) {
    const answer = JSON.parse(await app.driver.executeAsyncScript(PARTS, join(folder, "large.md")));
    if (!answer.ok) throw new Error(answer.error);
    parts.push(answer.value);
    const open = JSON.parse(await app.driver.executeAsyncScript(OPEN));
    await app.driver.executeAsyncScript(SHOW_OTHER);
    open.idle = await app.driver.executeAsyncScript(IDLE, Math.max(open.firstScreen ?? 0, 1000) + 500);
    opens.push(open);
  }
  const ms = (value) => (value === null ? "     never" : `${value.toFixed(0).padStart(6)} ms`);
  const of = (list, key) => median(list.map((entry) => entry[key]));
  const floor = of(parts, "floorMs");
  const read = of(parts, "readMs");
  console.log(
    `opening a ${(text.length / 1e6).toFixed(2)} M-character file from the tree (plain-text mode), median of ${runs} runs:`,
  );
  console.log(`  banner and text in the page     ${ms(of(opens, "banner"))}   (aim: within 1000 ms)`);
  console.log(`  first screen painted            ${ms(of(opens, "firstScreen"))}`);
  console.log(
    `  busy mark shown / gone          ${ms(of(opens, "busyShown"))} / ${ms(of(opens, "busyGone"))}`,
  );
  console.log(`  longest time without input      ${ms(of(opens, "longest"))}   (aim: at most 100 ms)`);
  console.log(`    the same, with nothing opening ${ms(of(opens, "idle"))}   (what the machine alone costs)`);
  console.log(`  longest time between frames     ${ms(of(opens, "longestFrame"))}`);
  console.log(
    `  longest host round trip         ${ms(of(opens, "longestPing"))}   (a trivial call, made throughout)`,
  );
  console.log(`what the open is made of:`);
  console.log(
    `  host read and reply (raw call)  ${ms(read)}   ${(read / floor).toFixed(0)}x a call without text (${floor.toFixed(1)} ms)`,
  );
  console.log(`  decoding the reply (JSON.parse) ${ms(of(parts, "parseMs"))}`);
  console.log(`  fetching the text beside it     ${ms(of(parts, "fetchMs"))}`);
  console.log(`  the whole read, as the UI calls  ${ms(of(parts, "invokeMs"))}`);
} finally {
  await run.stop();
}
