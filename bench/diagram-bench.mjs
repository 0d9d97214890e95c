// How long Mermaid diagrams take to appear in the real window, measured from
// the moment the document itself is shown: for 1 and for 20 diagrams, with
// the library's chunk cold (the first document with diagrams since launch)
// and warm (the same document opened again). Also shows that the text is on
// screen before the library is even requested, and how large the chunks are.
// The ratio to the text's own render is the figure to compare between
// machines; the times themselves follow the machine's load.
// Run after a build:  xvfb-run -a node bench/diagram-bench.mjs [runs]
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";
import { filesInTree, fixtureTree, removeFolders } from "../e2e/lib/fixture.js";
import { launch, repoRoot } from "../e2e/lib/harness.js";
import { median } from "./stats.mjs";

const runs = Number(process.argv[2] ?? 3);
const COUNTS = [1, 20];

// Real diagrams of every common kind, cycled to make up the longer document.
const corpus = readFileSync(join(repoRoot, "e2e", "fixtures", "real-diagrams.md"), "utf8");
const SOURCES = [...corpus.matchAll(/```mermaid\n([\s\S]*?)```/g)].map((m) => m[1]);

function benchDocument(count) {
  const parts = [`# Bench ${count}`, ""];
  for (let i = 0; i < count; i++) {
    parts.push(`## Figure ${i + 1}`, "", "Some prose before the figure, as design notes have.", "");
    parts.push("```mermaid", SOURCES[i % SOURCES.length].trimEnd(), "```", "");
  }
  return parts.join("\n");
}

// Runs in the page: clicks the tree row of `path`, and stamps when its text is
// in the body, when the frame that paints it begins, when the first diagram
// and when the last one is in, and when the library's chunk was requested.
const OPEN_AND_TIME = `
const [path, marker, count] = arguments;
const done = arguments[arguments.length - 1];
const body = () => document.querySelector(".pane:not(.pane-right) .markdown-body");
const row = [...document.querySelectorAll(".tree-file")].find((r) => r.title.startsWith(path + " "));
const stamps = { text: null, painted: null, first: null, all: null };
const t0 = performance.now();
const note = () => {
  const b = body();
  if (!b) return;
  const now = performance.now();
  if (stamps.text === null && b.querySelector("h1")?.textContent === marker) {
    stamps.text = now;
    requestAnimationFrame(() => (stamps.painted = performance.now()));
  }
  if (stamps.text === null) return;
  const drawn = b.querySelectorAll(":scope > .lumvar-mermaid").length;
  if (drawn > 0 && stamps.first === null) stamps.first = now;
  if (drawn === count && stamps.all === null) stamps.all = now;
};
const observer = new MutationObserver(note);
observer.observe(document.body, { childList: true, subtree: true });
row.click();
const deadline = t0 + 120000;
const wait = () => {
  if (stamps.all !== null && stamps.painted !== null) {
    observer.disconnect();
    // The loader's user-timing marks: when it asked for the chunk, and when it had it.
    const mark = (name) => performance.getEntriesByName(name).find((e) => e.startTime >= t0);
    const asked = mark("lumvar:mermaid-load");
    const had = mark("lumvar:mermaid-loaded");
    done(JSON.stringify({
      text: stamps.text - t0,
      painted: stamps.painted - t0,
      first: stamps.first - stamps.text,
      all: stamps.all - stamps.text,
      chunkRequested: asked ? asked.startTime - t0 : null,
      chunkLoaded: had ? had.startTime - t0 : null,
    }));
  } else if (performance.now() > deadline) {
    observer.disconnect();
    done(JSON.stringify({ error: "timed out", stamps }));
  } else setTimeout(wait, 5);
};
wait();`;

async function open(app, path, marker, count) {
  const result = JSON.parse(await app.driver.executeAsyncScript(OPEN_AND_TIME, path, marker, count));
  if (result.error) throw new Error(`${path}: ${result.error} ${JSON.stringify(result.stamps)}`);
  return result;
}

const base = fixtureTree(
  {
    ...Object.fromEntries(COUNTS.map((count) => [`docs/d${count}.md`, benchDocument(count)])),
    "docs/plain.md": "# Plain\n\nNo diagrams.\n",
  },
  "bench-diagrams",
);
const docs = join(base, "docs");

const results = {};
try {
  for (let run = 0; run < runs; run++) {
    for (const count of COUNTS) {
      // A fresh app per measurement: the library loads once per run of the app.
      const app = await launch({ paths: [docs] });
      try {
        await app.waitFor(filesInTree(3), 20000);
        await app.driver.manage().setTimeouts({ script: 180_000 });
        const path = join(docs, `d${count}.md`);
        const cold = await open(app, path, `Bench ${count}`, count);
        await open(app, join(docs, "plain.md"), "Plain", 0).catch(() => null);
        const warm = await open(app, path, `Bench ${count}`, count);
        (results[count] ??= { cold: [], warm: [] }).cold.push(cold);
        results[count].warm.push(warm);
      } finally {
        await app.quit();
      }
    }
  }
} finally {
  removeFolders(base);
}

const ms = (value) =>
  value === null || value === undefined ? "     —" : `${value.toFixed(0).padStart(6)} ms`;
console.log(
  `Mermaid diagrams in the real window, median of ${runs} runs (times after the document's text is in the body):`,
);
console.log(
  "                          text in   its       library   library   first     all       all / text  per",
);
console.log(
  "                          body      frame     requested loaded    diagram   diagrams  in body     diagram",
);
for (const count of COUNTS) {
  for (const kind of ["cold", "warm"]) {
    const set = results[count][kind];
    const pick = (key) => median(set.map((r) => r[key]));
    const requested = set.some((r) => r.chunkRequested !== null) ? pick("chunkRequested") : null;
    const loaded = set.some((r) => r.chunkLoaded !== null) ? pick("chunkLoaded") : null;
    console.log(
      `  ${String(count).padStart(2)} diagram${count === 1 ? " " : "s"}, chunk ${kind}  ${ms(pick("text"))} ${ms(pick("painted"))} ${ms(requested)} ${ms(loaded)} ${ms(pick("first"))} ${ms(pick("all"))} ${(pick("all") / pick("text")).toFixed(1).padStart(8)}x ${ms(pick("all") / count)}`,
    );
  }
}
console.log("  (text, its frame, library requested and loaded: from the click on the tree row;");
console.log(
  "   first and all diagrams: from the text being in the body; cold = first document with diagrams since launch)",
);

// The chunks as built, and as the executable carries them (Brotli).
const assets = join(repoRoot, "build", "host", "shell", "ui-dist", "assets");
const files = readdirSync(assets).filter((name) => name.endsWith(".js"));
const size = (name) => statSync(join(assets, name)).size;
const packed = (name) =>
  brotliCompressSync(readFileSync(join(assets, name)), { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } })
    .length;
const isApp = (name) => name.startsWith("index-");
const kib = (bytes) => `${(bytes / 1024).toFixed(0).padStart(6)} KiB`;
const sum = (names, of) => names.reduce((total, name) => total + of(name), 0);
const core = files.filter((name) => name.startsWith("mermaid.core-"));
const lazy = files.filter((name) => !isApp(name));
const app = files.filter((name) => name.startsWith("index-"));
console.log("chunk sizes (built / Brotli as embedded):");
console.log(`  the UI's own bundle            ${kib(sum(app, size))} / ${kib(sum(app, packed))}`);
console.log(`  mermaid.core chunk             ${kib(sum(core, size))} / ${kib(sum(core, packed))}`);
console.log(
  `  every lazily loaded chunk (${lazy.length})  ${kib(sum(lazy, size))} / ${kib(sum(lazy, packed))}`,
);
