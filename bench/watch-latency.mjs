// Latency from a write on disk to "lumvar://file-changed" reaching the page,
// and the host's CPU use while it watches 200 open files in 20 folders while
// an unrelated file in one of them is rewritten 100 times a second.
// Run after a build:  xvfb-run -a node bench/watch-latency.mjs
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch } from "../e2e/lib/harness.js";
import { hostCpu, sleep } from "./hostCpu.mjs";
import { percentile } from "./stats.mjs";

const base = mkdtempSync(join(tmpdir(), "lumvar-bench-watch-"));
const files = [];
for (let d = 0; d < 20; d++) {
  const dir = join(base, `folder-${d}`);
  mkdirSync(dir);
  for (let f = 0; f < 10; f++) {
    const file = join(dir, `doc-${f}.md`);
    writeFileSync(file, `# Document ${d}/${f}\n`);
    files.push(file);
  }
}
const app = await launch();
try {
  await app.waitFor("return !!window.lumvar");
  await app.invoke("add_root", { path: base });
  await app.driver.executeScript(`
    window.__changes = [];
    window.lumvar.listen("lumvar://file-changed", (path) => window.__changes.push([path, Date.now()]));`);

  // Latency: one watched file, rewritten 60 times with pauses longer than the debounce.
  const target = files[0];
  const watchOne = await app.invoke("watch_files", { paths: [target] });
  if (!watchOne.ok) throw new Error(JSON.stringify(watchOne));
  const latencies = [];
  for (let i = 0; i < 60; i++) {
    await app.driver.executeScript("window.__changes = []");
    const written = Date.now();
    writeFileSync(target, `# Document\n\nrevision ${i}\n`);
    const seen = await app.waitFor("return window.__changes.length ? window.__changes[0][1] : 0", 5000);
    latencies.push(seen - written);
    await sleep(350);
  }
  latencies.sort((a, b) => a - b);

  // CPU: all 200 files watched; an unrelated file churns at 100 writes a second.
  await app.invoke("watch_files", { paths: files });
  const cpu = hostCpu(app);
  await app.driver.executeScript("window.__changes = []");
  const idle = await cpu.during(() => sleep(5000));
  const churnFile = join(base, "folder-3", "scratch.log");
  const churn = await cpu.during(async () => {
    const end = Date.now() + 5000;
    let i = 0;
    while (Date.now() < end) {
      writeFileSync(churnFile, `line ${i++}\n`);
      await sleep(10);
    }
  });
  const spurious = await app.driver.executeScript("return window.__changes.length");

  console.log(`write -> page event latency over ${latencies.length} writes:`);
  console.log(
    `  median ${percentile(latencies, 50)} ms, p95 ${percentile(latencies, 95)} ms, max ${latencies.at(-1)} ms`,
  );
  console.log(`  p95 / debounce floor (200 ms): ${(percentile(latencies, 95) / 200).toFixed(2)}x`);
  console.log(`host CPU while watching 200 files in 20 folders:`);
  console.log(`  idle: ${(idle * 100).toFixed(2)}% of one core`);
  console.log(`  unrelated file rewritten 100/s: ${(churn * 100).toFixed(2)}% of one core`);
  console.log(`  change events for the unrelated file: ${spurious}`);
} finally {
  await app.quit();
  rmSync(base, { recursive: true, force: true });
}
