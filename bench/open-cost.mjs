// What opening a document costs in CPU, against an empty start, in one run.
// Each launch starts Lumvar with no document on a private session bus, lets
// it settle, then hands it a first and a second document the way a terminal
// does (a second `lumvar FILE`, which passes the file to the running one and
// exits; its own CPU is not counted). The CPU seconds of the whole process
// tree (the host, WebKit's web and network processes, anything else they
// started) are read from /proc before and after each step, once the tree has
// been quiet for a while. The documents are written to a temporary folder: a
// 2 KB file of code blocks and a 10 KB file of prose; the launches alternate
// which one is opened first. Figures are CPU seconds, so they hold on a busy
// machine; the times at which a step went quiet are wall clock and do not.
//   xvfb-run -a node bench/open-cost.mjs [launches]   (OPEN_COST_THREADS=1: the busiest threads too)
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { sleep } from "./hostCpu.mjs";
import { threadCpu, tree, treeCpu } from "./processTree.mjs";
import { median } from "./stats.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const executable = join(process.env.LUMVAR_BUILD_DIR ?? join(here, "..", "build"), "lumvar");
const launches = Number(process.argv[2] ?? 4);
// A step is over once it has been given this long and the tree then used less
// than QUIET_CPU_S in the last QUIET_MS.
const MIN_STEP_MS = Number(process.env.OPEN_COST_MIN_MS ?? 8000);
const MAX_STEP_MS = 40_000;
const QUIET_MS = 2000;
const QUIET_CPU_S = 0.03;
const SAMPLE_MS = 250;
const showThreads = process.env.OPEN_COST_THREADS === "1";
// The processes shown apart; /proc gives a command name of at most 15 characters.
const PROCESSES = ["lumvar", "WebKitWebProcess", "WebKitNetworkProcess"];
const processOf = (comm) => PROCESSES.find((name) => name.startsWith(comm)) ?? comm;

if (!Number.isInteger(launches) || launches < 1) {
  console.error("usage: node bench/open-cost.mjs [launches]   (a whole number of at least 1)");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.error("no display: run it as  xvfb-run -a node bench/open-cost.mjs");
  process.exit(2);
}

// ---- the documents -------------------------------------------------------

const CODE_BLOCKS = [
  [
    "js",
    "export function debounce(run, ms) {\n  let timer;\n  return (...args) => {\n    clearTimeout(timer);\n    timer = setTimeout(() => run(...args), ms);\n  };\n}",
  ],
  [
    "python",
    'def chunks(items, size):\n    """Yield lists of at most size items."""\n    for start in range(0, len(items), size):\n        yield items[start:start + size]',
  ],
  ["bash", '#!/bin/sh\nset -eu\nfor f in "$@"; do\n  wc -l "$f" | awk \'{ print $1 }\'\ndone'],
  [
    "json",
    '{\n  "name": "sample",\n  "version": "1.2.3",\n  "files": ["a.txt", "b.txt"],\n  "private": true\n}',
  ],
  [
    "cpp",
    "#include <vector>\n\nint sum(const std::vector<int>& v) {\n  int total = 0;\n  for (int x : v) total += x;\n  return total;\n}",
  ],
  [
    "rust",
    'fn main() {\n    let words: Vec<&str> = "a b c".split(\' \').collect();\n    println!("{}", words.len());\n}',
  ],
];

function codeDocument() {
  let text = "# Snippets\n\n";
  for (let i = 0; text.length < 2048; i++) {
    const [language, code] = CODE_BLOCKS[i % CODE_BLOCKS.length];
    text += `Step ${i + 1}, in ${language}:\n\n\`\`\`${language}\n${code}\n\`\`\`\n\n`;
  }
  return text;
}

const WORDS = (
  "the reader keeps a window beside the terminal while a program writes notes about what it " +
  "changed and why each file moved where it did so that a later look finds the reasons close " +
  "to the work itself without a search through history or a long scroll back"
).split(" ");

function proseDocument() {
  let text = "# Notes on the change\n\n";
  let n = 0;
  const sentence = () => {
    const words = Array.from({ length: 12 + (n % 9) }, () => WORDS[(n = (n * 7 + 3) % WORDS.length)]);
    return `${words[0][0].toUpperCase()}${words.join(" ").slice(1)}.`;
  };
  for (let section = 1; text.length < 10 * 1024; section++) {
    text += `## Part ${section}\n\n`;
    for (let p = 0; p < 3; p++) text += `${sentence()} ${sentence()} *${sentence()}* ${sentence()}\n\n`;
    text += `- ${sentence()}\n- **${sentence()}**\n- ${sentence()}\n\n`;
  }
  return text;
}

// ---- a private session bus -------------------------------------------------

/** A session bus of our own, so the hand-over reaches our launch and never a Lumvar the user has open. */
async function privateBus() {
  const daemon = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const address = await new Promise((res, rej) => {
    let out = "";
    daemon.stdout.on("data", (chunk) => {
      out += chunk;
      if (out.includes("\n")) res(out.trim());
    });
    daemon.on("exit", (code) => rej(new Error(`dbus-daemon exited (${code})`)));
  });
  return { address, stop: () => daemon.kill() };
}

// ---- one launch ----------------------------------------------------------

/**
 * Waits until the tree under `root` is quiet (at least MIN_STEP_MS after
 * `since`), and gives the CPU it used from `before` on, with when it went quiet.
 */
async function untilQuiet(root, since, before) {
  const samples = [];
  for (;;) {
    await sleep(SAMPLE_MS);
    const now = Date.now();
    samples.push({ at: now, total: treeCpu(root).total });
    const quietFrom = samples.find((s) => s.at >= now - QUIET_MS);
    const elapsed = now - since;
    if (
      (elapsed >= MIN_STEP_MS &&
        samples[0].at <= now - QUIET_MS &&
        samples.at(-1).total - quietFrom.total < QUIET_CPU_S) ||
      elapsed >= MAX_STEP_MS
    ) {
      // The last moment the tree was busy: the end of the last sample that used a tick or more.
      let busyUntil = since;
      for (let i = 1; i < samples.length; i++)
        if (samples[i].total - samples[i - 1].total > 0.015) busyUntil = samples[i].at;
      const after = treeCpu(root);
      return { cpu: difference(after, before), busyS: (busyUntil - since) / 1000, end: after };
    }
  }
}

function difference(after, before) {
  const byName = {};
  for (const name of new Set([...Object.keys(after.byName), ...Object.keys(before.byName)])) {
    const process = processOf(name);
    byName[process] = (byName[process] ?? 0) + (after.byName[name] ?? 0) - (before.byName[name] ?? 0);
  }
  return { total: after.total - before.total, byName };
}

function threadDifference(after, before) {
  return Object.entries(after)
    .map(([name, seconds]) => [name, seconds - (before[name] ?? 0)])
    .filter(([, seconds]) => seconds > 0.005);
}

/** Hands `file` to the running Lumvar through a second launch, which exits once it has passed it on. */
function handOver(env, file) {
  return new Promise((res, rej) => {
    const child = spawn(executable, [file], { env, stdio: ["ignore", "ignore", "pipe"] });
    let errors = "";
    child.stderr.on("data", (chunk) => (errors += chunk));
    child.on("exit", (code) =>
      code === 0 ? res() : rej(new Error(`the hand-over exited (${code}):\n${errors}`)),
    );
  });
}

async function launchOnce(bus, documents) {
  const dataDir = mkdtempSync(join(tmpdir(), "lumvar-open-cost-"));
  const env = {
    ...process.env,
    LUMVAR_DATA_DIR: dataDir,
    LUMVAR_STARTUP_MARKS: "1",
    GSETTINGS_BACKEND: "memory",
    DBUS_SESSION_BUS_ADDRESS: bus.address,
  };
  const child = spawn(executable, [], { env, stdio: ["ignore", "pipe", "pipe"] });
  let errors = "";
  child.stderr.on("data", (chunk) => (errors += chunk));
  try {
    await new Promise((res, rej) => {
      let out = "";
      child.stdout.on("data", (chunk) => {
        out += chunk;
        if (/^ready /m.test(out)) res();
      });
      child.on("exit", (code) => rej(new Error(`lumvar exited (${code}) before it was ready:\n${errors}`)));
      setTimeout(() => rej(new Error(`lumvar was not ready within 30 s:\n${errors}`)), 30_000);
    });
    const zero = { total: 0, byName: {} };
    const empty = await untilQuiet(child.pid, Date.now(), zero);
    const steps = [{ name: "empty start", ...empty }];
    let before = empty.end;
    for (const [index, document] of documents.entries()) {
      const threadsBefore = showThreads ? threadCpu(child.pid) : null;
      const since = Date.now();
      await handOver(env, document.path);
      const step = await untilQuiet(child.pid, since, before);
      if (showThreads) step.threads = threadDifference(threadCpu(child.pid), threadsBefore);
      steps.push({ name: `${index === 0 ? "first" : "second"} document, ${document.kind}`, ...step });
      before = step.end;
    }
    return steps;
  } finally {
    const members = tree(child.pid);
    child.kill("SIGTERM");
    const deadline = Date.now() + 10_000;
    for (const pid of members) {
      for (;;) {
        try {
          process.kill(pid, 0);
        } catch {
          break;
        }
        if (Date.now() > deadline) {
          process.kill(pid, "SIGKILL");
          break;
        }
        await sleep(50);
      }
    }
    rmSync(dataDir, { recursive: true, force: true });
  }
}

// ---- the run -------------------------------------------------------------

const folder = mkdtempSync(join(tmpdir(), "lumvar-open-cost-docs-"));
const code = { kind: "code", path: join(folder, "snippets.md") };
const prose = { kind: "prose", path: join(folder, "notes.md") };
writeFileSync(code.path, codeDocument());
writeFileSync(prose.path, proseDocument());

const bus = await privateBus();
const runs = [];
try {
  for (let i = 0; i < launches; i++) {
    const order = i % 2 === 0 ? [code, prose] : [prose, code];
    const steps = await launchOnce(bus, order);
    runs.push(steps);
    console.log(
      `launch ${i + 1}: ${steps.map((s) => `${s.name} ${s.cpu.total.toFixed(2)} s (quiet after ${s.busyS.toFixed(1)} s)`).join("; ")}`,
    );
  }
} finally {
  bus.stop();
  rmSync(folder, { recursive: true, force: true });
}

const AIMS = { first: 0.3, second: 0.1 };
const rows = [
  ["empty start", (steps) => steps[0]],
  ["first document", (steps) => steps[1]],
  ["  code first", (steps) => (steps[1].name.endsWith("code") ? steps[1] : null)],
  ["  prose first", (steps) => (steps[1].name.endsWith("prose") ? steps[1] : null)],
  ["second document", (steps) => steps[2]],
];
console.log(
  `\nCPU seconds of the process tree, median of ${launches} launches (documents: code ${codeDocument().length} B, prose ${proseDocument().length} B);`,
);
console.log(`the documents' rows are beyond the empty start (what opening them added):`);
console.log(
  `  ${"".padEnd(18)}${["all", ...PROCESSES, "other"].map((h) => h.padStart(22)).join("")}       aim`,
);
for (const [label, pick] of rows) {
  const steps = runs.map(pick).filter(Boolean);
  if (steps.length === 0) continue;
  const cells = [median(steps.map((s) => s.cpu.total))];
  for (const name of PROCESSES) cells.push(median(steps.map((s) => s.cpu.byName[name] ?? 0)));
  cells.push(
    median(
      steps.map((s) =>
        Object.entries(s.cpu.byName)
          .filter(([name]) => !PROCESSES.includes(name))
          .reduce((sum, [, seconds]) => sum + seconds, 0),
      ),
    ),
  );
  const aim = label.startsWith("first") ? AIMS.first : label.startsWith("second") ? AIMS.second : null;
  const verdict =
    aim === null
      ? ""
      : `  ${cells[0] <= aim ? "<=" : "> "} ${aim.toFixed(2)} (${(cells[0] / aim).toFixed(1)}x)`;
  console.log(`  ${label.padEnd(18)}${cells.map((c) => c.toFixed(2).padStart(22)).join("")}${verdict}`);
}
const others = new Set(runs.flatMap((steps) => steps.flatMap((s) => Object.keys(s.cpu.byName))));
for (const name of PROCESSES) others.delete(name);
if (others.size > 0) console.log(`  (other: ${[...others].join(", ")})`);

if (showThreads) {
  console.log(`\nbusiest threads of each document step (process/thread: CPU s), last launch:`);
  for (const step of runs.at(-1).slice(1)) {
    const top = step.threads.sort((a, b) => b[1] - a[1]).slice(0, 12);
    console.log(`  ${step.name}: ${top.map(([name, s]) => `${name} ${s.toFixed(2)}`).join(", ")}`);
  }
}
