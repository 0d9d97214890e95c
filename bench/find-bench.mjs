// Find in file on a 1 MB document in the real app's web view: a one-letter
// search (which stops at the 2000-hit limit), a word spread over the whole
// document and a query found nowhere, each marked and cleared, in the
// rendered document and in plain-text mode. Figures are set against one
// frame's budget and against the baselines measured in the same page.
// Run after a build:  xvfb-run -a node bench/find-bench.mjs [runs]
import { launchBenchApp } from "./launchApp.mjs";

const runs = Number(process.argv[2] ?? 7);
const FRAME_MS = 1000 / 60;

const app = await launchBenchApp();
try {
  const { chars, plainChars, collectAllMs, fullLayoutMs, plainShowMs, rendered, plain } =
    await app.measureInPane("return bench.find.measureFind(body, args[0]);", runs);
  const ms = (value) => `${value.toFixed(2).padStart(8)} ms`;
  const ratio = (value, base) => `${(value / base).toFixed(2).padStart(6)}x`;
  const table = (title, rows) => {
    console.log(title);
    console.log("  query      hits      mark    + layout      clear    + layout   clear (normalize)");
    for (const r of rows)
      console.log(
        `  ${JSON.stringify(r.query).padEnd(10)}${String(r.hits).padStart(5)} ${ms(r.markMs)} ${ms(r.markLayoutMs)} ${ms(r.clearMs)} ${ms(r.clearLayoutMs)} ${ms(r.clearNativeMs)}`,
      );
  };
  console.log(`find in a ${(chars / 1e6).toFixed(2)} M-character document, median of ${runs} runs:`);
  table("rendered document", rendered);
  table(`plain-text mode (${(plainChars / 1e6).toFixed(2)} M characters in one block)`, plain);
  const [letter] = rendered;
  console.log(`one-letter search against one frame (${FRAME_MS.toFixed(1)} ms):`);
  console.log(`  mark                     ${ratio(letter.markMs, FRAME_MS)}`);
  console.log(`  mark + layout            ${ratio(letter.markMs + letter.markLayoutMs, FRAME_MS)}`);
  console.log(`  clear                    ${ratio(letter.clearMs, FRAME_MS)}`);
  console.log(`  clear + layout           ${ratio(letter.clearMs + letter.clearLayoutMs, FRAME_MS)}`);
  console.log(`baselines measured in the same page:`);
  console.log(
    `  gathering every text node first ${ms(collectAllMs)}  (the one-letter search, marks included: ${ratio(letter.markMs, collectAllMs)})`,
  );
  console.log(
    `  laying out the whole document once   ${ms(fullLayoutMs)}  (mark + layout: ${ratio(letter.markMs + letter.markLayoutMs, fullLayoutMs)}, clear + layout: ${ratio(letter.clearMs + letter.clearLayoutMs, fullLayoutMs)})`,
  );
  const [plainLetter] = plain;
  console.log(
    `  showing the plain-text document      ${ms(plainShowMs)}  (its one-letter mark + layout: ${ratio(plainLetter.markMs + plainLetter.markLayoutMs, plainShowMs)})`,
  );
  for (const r of [...rendered, ...plain].filter((row) => row.hits > 0))
    console.log(
      `  clear ${JSON.stringify(r.query).padEnd(10)} ours vs Node.normalize ${ratio(r.clearMs, r.clearNativeMs)}`,
    );
} finally {
  await app.quit();
}
