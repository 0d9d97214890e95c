// Start-up against the engine's floor: the floor program (build/bench/startup_floor,
// a bare GTK window with one WebKitGTK view whose page posts one script message)
// and Lumvar are launched alternately, N times each, in one run. For each launch:
//   - time from spawn to the page's first message reaching the host: the floor's
//     one message, and Lumvar's first bridge call answered (the host prints both
//     with a CLOCK_MONOTONIC timestamp, Lumvar under LUMVAR_STARTUP_MARKS=1), and
//     the marks both print on the way (see host/platform/startup_marks.h). Both
//     pages send theirs from their first script, before any layout or paint:
//     Lumvar's is the read of the stored settings and session its restore uses;
//   - time to the first frame with the page's content painted ("painted"), which
//     is what the reader sees;
//   - PSS of the whole process tree (the program, WebKit's web and network
//     processes and anything else it started), read from /proc/PID/smaps_rollup
//     once the launch has settled.
// Run through bench/startup, which supplies a display and a private session bus.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { processName, tree } from "./processTree.mjs";
import { median } from "./stats.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const repoRoot = resolve(here, "..");
const buildDir = process.env.LUMVAR_BUILD_DIR ?? join(repoRoot, "build");
const runs = Number(process.argv[2] ?? 8);
// How long a launch is left to finish its start-up work before its memory is read.
const settleMs = Number(process.env.STARTUP_SETTLE_MS ?? 2000);
const sampleDocument = join(repoRoot, "examples", "README.md");

if (!Number.isInteger(runs) || runs < 1) {
  console.error("usage: bench/startup [runs]   (runs: a whole number of at least 1)");
  process.exit(2);
}

const programs = [
  { name: "floor", command: join(buildDir, "bench", "startup_floor"), args: [] },
  { name: "lumvar", command: join(buildDir, "lumvar"), args: [] },
  { name: "lumvar + document", command: join(buildDir, "lumvar"), args: [sampleDocument] },
];

/** Proportional set size in kB, or 0 for a process that has gone. */
function pss(pid) {
  try {
    const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitGone(pids, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const alive = pids.filter((pid) => {
      try {
        process.kill(pid, 0);
        return true;
      } catch {
        return false;
      }
    });
    if (alive.length === 0) return;
    if (Date.now() > deadline) {
      for (const pid of alive) process.kill(pid, "SIGKILL");
      return;
    }
    await sleep(50);
  }
}

/** One launch: time to "ready" in ms, the host's other marks, and the tree's PSS in MB. */
async function launchOnce(program) {
  const dataDir = mkdtempSync(join(tmpdir(), "lumvar-startup-"));
  const env = { ...process.env, LUMVAR_DATA_DIR: dataDir, LUMVAR_STARTUP_MARKS: "1" };
  const startUs = process.hrtime.bigint() / 1000n;
  const child = spawn(program.command, program.args, { env, stdio: ["ignore", "pipe", "pipe"] });
  const marks = {};
  let errors = "";
  child.stderr.on("data", (chunk) => (errors += chunk));
  const ready = new Promise((res, rej) => {
    let pending = "";
    child.stdout.on("data", (chunk) => {
      pending += chunk;
      let newline;
      while ((newline = pending.indexOf("\n")) >= 0) {
        const [name, at] = pending.slice(0, newline).split(" ");
        pending = pending.slice(newline + 1);
        if (at !== undefined) marks[name] = Number(BigInt(at) - startUs) / 1000;
        if (name === "ready") res();
      }
    });
    child.on("exit", (code) =>
      rej(new Error(`${program.name} exited (${code}) before it was ready:\n${errors}`)),
    );
    setTimeout(() => rej(new Error(`${program.name} was not ready within 30 s:\n${errors}`)), 30_000);
  });
  try {
    await ready;
    await sleep(settleMs);
    const members = tree(child.pid);
    const byName = {};
    let totalKb = 0;
    for (const pid of members) {
      const kb = pss(pid);
      totalKb += kb;
      const name = processName(pid);
      byName[name] = (byName[name] ?? 0) + kb / 1024;
    }
    return { readyMs: marks.ready, marks, pssMb: totalKb / 1024, byName, members };
  } finally {
    const members = tree(child.pid);
    child.kill("SIGTERM");
    await waitGone(members);
    rmSync(dataDir, { recursive: true, force: true });
  }
}

const results = new Map(programs.map((p) => [p.name, []]));
// One unmeasured round warms the file cache for every program alike.
for (const program of programs) await launchOnce(program);
for (let round = 0; round < runs; round++) {
  // The order turns each round, so no program always follows the same one.
  const order = programs.map((_, i) => programs[(i + round) % programs.length]);
  for (const program of order) results.get(program.name).push(await launchOnce(program));
}

const floor = results.get("floor");
const floorMs = median(floor.map((r) => r.readyMs));
const floorMb = median(floor.map((r) => r.pssMb));
console.log(
  `start-up, median of ${runs} launches each, alternating in one run (memory ${settleMs} ms after ready):`,
);
console.log(`                         ready       PSS     ready/floor   PSS - floor`);
for (const program of programs) {
  const list = results.get(program.name);
  const ms = median(list.map((r) => r.readyMs));
  const mb = median(list.map((r) => r.pssMb));
  const ratio = program.name === "floor" ? "" : `${(ms / floorMs).toFixed(2)}x`.padStart(10);
  const extra = program.name === "floor" ? "" : `${(mb - floorMb).toFixed(1).padStart(8)} MB`;
  console.log(
    `  ${program.name.padEnd(20)}${ms.toFixed(0).padStart(6)} ms${mb.toFixed(1).padStart(8)} MB  ${ratio}    ${extra}`,
  );
}
console.log(`  (aims: ready at most 1.25x the floor; PSS at most the floor + 50 MB)`);
// The phases between the marks every program prints, so the extra time shows
// where it is spent: starting the process and its libraries; building and
// showing the window (Lumvar: its application, web context, menus and saved
// placement); the web process starting and the page's first bytes; the page
// itself (the floor: one inline script; Lumvar: its script up to the first
// bridge call answered); and, beside ready, the first frame with the page's
// content (Lumvar: the script, React's first render, style, layout and paint).
const phases = [
  ["spawn -> main", null, "main"],
  ["main -> window", "main", "window"],
  ["window -> started", "window", "started"],
  ["started -> committed", "started", "committed"],
  ["committed -> ready", "committed", "ready"],
  ["committed -> painted", "committed", "painted"],
];
console.log(`phases (medians of each launch's differences, ms):`);
console.log(`  ${"".padEnd(22)}${programs.map((p) => p.name.padStart(20)).join("")}`);
for (const [label, from, to] of phases) {
  const cells = programs.map((program) => {
    const list = results.get(program.name);
    const value = median(list.map((r) => r.marks[to] - (from ? r.marks[from] : 0)));
    return (Number.isFinite(value) ? value.toFixed(0) : "-").padStart(20);
  });
  console.log(`  ${label.padEnd(22)}${cells.join("")}`);
}
// What the page loads before its first frame: the scripts and style sheets
// index.html names (the built copy the executable carries).
try {
  const dist = join(buildDir, "host", "shell", "ui-dist");
  const html = readFileSync(join(dist, "index.html"), "utf8");
  const files = [...html.matchAll(/(?:src|href)="\.\/([^"]+\.(?:js|css))"/g)].map((m) => m[1]);
  const sizes = files.map((file) => `${file} ${(statSync(join(dist, file)).size / 1024).toFixed(0)} KB`);
  console.log(`the page's first script and style: ${sizes.join(", ")}`);
} catch {
  console.log(`(the built page was not found under ${buildDir})`);
}
console.log(`where the time goes (medians, ms from spawn), and PSS by process (MB):`);
for (const program of programs) {
  const list = results.get(program.name);
  const names = Object.keys(list[0].marks);
  const times = names.map((name) => `${name} ${median(list.map((r) => r.marks[name] ?? NaN)).toFixed(0)}`);
  const processes = Object.keys(list[0].byName).map(
    (name) => `${name} ${median(list.map((r) => r.byName[name] ?? 0)).toFixed(1)}`,
  );
  console.log(`  ${program.name.padEnd(20)}${times.join(", ")}`);
  console.log(`  ${"".padEnd(20)}${processes.join(", ")}`);
}
