// Screenshots of a 1 MB document opened at a place far down: while its slices go in, and complete.
import { copyFileSync, mkdtempSync, realpathSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch } from "./lib/harness.js";
import { openFromTree, paneShows } from "./lib/page.js";
import { sleep } from "./lib/screen.js";

const words = "an agent writes its log while the reader follows along in the viewer".split(" ");
const parts = ["# Big log", ""];
for (let n = 1; n <= 1500; n++) {
  if (n % 50 === 0) parts.push(`## Part ${n / 50}`, "");
  parts.push(`Paragraph ${n}: ${Array.from({ length: 120 }, (_, i) => words[(i * 5 + n) % words.length]).join(" ")}.`, "");
  if (n % 30 === 0) parts.push("```js", `const step = ${n};`, "```", "");
}
const base = realpathSync(mkdtempSync(join(tmpdir(), "lumvar-shots-")));
writeFileSync(join(base, "big.md"), parts.join("\n"));
writeFileSync(join(base, "small.md"), "# Small\n\nA small file.\n");
const app = await launch({ paths: [base] });
try {
  await app.waitFor("return document.querySelectorAll('.tree-file').length === 2", 20000);
  await openFromTree(app, join(base, "big.md"), "double");
  await app.waitFor(`return document.querySelectorAll(".content > .pane .markdown-body > p").length === 1500 && !document.querySelector(".pane-busy")`, 30000);
  await app.driver.executeScript(`
    const body = document.querySelector(".content > .pane .markdown-body");
    const scroller = body.closest(".markdown-scroller");
    const p = [...body.querySelectorAll(":scope > p")].find((p) => p.textContent.startsWith("Paragraph 1200:"));
    scroller.scrollTop += p.getBoundingClientRect().top - scroller.getBoundingClientRect().top + 20;`);
  await sleep(500);
  copyFileSync(await app.screenshot("fs-before"), "/work/shots/firstscreen/1-place-before.png");
  await openFromTree(app, join(base, "small.md"), "double");
  await paneShows(app, "main", join(base, "small.md"), "A small file.");
  await openFromTree(app, join(base, "big.md"), "double");
  await app.waitFor(`return !!document.querySelector(".pane-busy")`, 10000);
  copyFileSync(await app.screenshot("fs-during"), "/work/shots/firstscreen/2-reopened-slices-going-in.png");
  await app.waitFor(`return document.querySelectorAll(".content > .pane .markdown-body > p").length === 1500 && !document.querySelector(".pane-busy")`, 30000);
  await sleep(300);
  copyFileSync(await app.screenshot("fs-after"), "/work/shots/firstscreen/3-reopened-complete.png");
} finally {
  await app.quit();
}
