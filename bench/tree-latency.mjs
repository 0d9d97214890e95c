// The tree following the disk, in the real window:
//  - time from a Markdown file's creation in an open folder to its row in the
//    tree, beside the time from a rewrite of the open document to its new text
//    in the pane, measured the same way in the same run;
//  - the host's CPU while the tree's watcher holds 1,000 open folders and
//    nothing changes, beside the same with no folder of the tree watched.
// Run after a build:  xvfb-run -a node bench/tree-latency.mjs
import { execFileSync } from "node:child_process";
import { unlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "../e2e/lib/fixture.js";
import { click, treeDir, treeFile } from "../e2e/tests/shell-support.js";
import { hostCpu, sleep } from "./hostCpu.mjs";
import { spread } from "./stats.mjs";

const SAMPLES = 40;

// Notes the page's clock once what `kind` looks for shows, checked after every
// DOM change: a tree row by its label, or a text in the document pane.
const WAIT_IN_PAGE = `
  const [kind, arg] = arguments;
  const shown = kind === "row"
    ? () => [...document.querySelectorAll(".tree-file .tree-label")].some((l) => l.textContent === arg)
    : () => !!document.querySelector(".markdown-body")?.textContent.includes(arg);
  window.__seen = 0;
  const check = () => { if (!window.__seen && shown()) window.__seen = Date.now(); };
  window.__observer?.disconnect();
  window.__observer = new MutationObserver(check);
  window.__observer.observe(document.body, { childList: true, subtree: true, characterData: true });`;

async function timeUntil(app, kind, arg, act) {
  await app.driver.executeScript(WAIT_IN_PAGE, kind, arg);
  const started = Date.now();
  act();
  const seen = await app.waitFor("return window.__seen", 10000);
  return seen - started;
}

const files = {
  "doc.md": "# Document\n\nrevision 0\n",
  "open/seed.md": "# seed\n",
};
for (let i = 0; i < 1000; i++) files[`many/d${String(i).padStart(4, "0")}/x.md`] = "# x\n";
const run = await startApp({ name: "bench-tree", files });
const { app, base } = run;
try {
  await click(app, await treeDir(app, "open"));
  await click(app, await treeFile(app, "doc.md"));
  await app.waitFor("return document.querySelector('.markdown-body')?.textContent.includes('revision 0')");
  await sleep(500);

  const rowLatency = [];
  const reloadLatency = [];
  for (let i = 0; i < SAMPLES; i++) {
    const name = `new-${i}.md`;
    rowLatency.push(
      await timeUntil(app, "row", name, () => writeFileSync(join(base, "open", name), "# new\n")),
    );
    await sleep(300);
    unlinkSync(join(base, "open", name));
    await sleep(300);
    const text = `revision ${i + 1}`;
    reloadLatency.push(
      await timeUntil(app, "text", text, () =>
        writeFileSync(join(base, "doc.md"), `# Document\n\n${text}\n`),
      ),
    );
    await sleep(300);
  }

  const cpu = hostCpu(app);
  const pid = cpu.pid;
  const idleCpu = async (ms) => {
    await sleep(1000);
    return cpu.during(() => sleep(ms));
  };
  const watchCount = () =>
    Number(
      execFileSync("sh", ["-c", `cat /proc/${pid}/fdinfo/* 2>/dev/null | grep -c '^inotify wd:' || true`], {
        encoding: "utf8",
      }).trim(),
    );

  // The tree's own set is replaced directly: expanding 1,000 folders by hand
  // is not what is measured here, holding them is.
  const none = await app.invoke("watch_dirs", { paths: [], hideEmpty: true });
  if (!none.ok) throw new Error(JSON.stringify(none));
  const watchesBefore = watchCount();
  const cpuNone = await idleCpu(10000);
  const folders = Object.keys(files)
    .filter((p) => p.startsWith("many/"))
    .map((p) => join(base, p.slice(0, p.lastIndexOf("/"))));
  const held = await app.invoke("watch_dirs", {
    paths: [base, join(base, "many"), ...folders],
    hideEmpty: true,
  });
  if (!held.ok) throw new Error(JSON.stringify(held));
  const watchesHeld = watchCount() - watchesBefore;
  const cpuHeld = await idleCpu(10000);

  const rows = spread(rowLatency);
  const reloads = spread(reloadLatency);
  console.log(`creation -> row in the tree, ${SAMPLES} files:`);
  console.log(`  median ${rows.p50} ms, p95 ${rows.p95} ms, max ${rows.max} ms`);
  console.log(`rewrite -> new text in the pane (open document), ${SAMPLES} rewrites:`);
  console.log(`  median ${reloads.p50} ms, p95 ${reloads.p95} ms, max ${reloads.max} ms`);
  console.log(`  tree p95 / document p95: ${(rows.p95 / reloads.p95).toFixed(2)}x`);
  console.log(`host CPU, idle, 10 s each:`);
  console.log(`  no tree folder watched: ${(cpuNone * 100).toFixed(2)}% of one core`);
  console.log(
    `  1,002 open folders watched (${watchesHeld} inotify watches): ${(cpuHeld * 100).toFixed(2)}% of one core`,
  );
} finally {
  await run.stop();
}
