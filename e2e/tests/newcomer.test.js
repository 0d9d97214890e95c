// A newcomer's first day, in one go: add a folder through the folder dialog,
// read a file, restart, switch the language and the theme, then watch the
// file while a script rewrites it every second.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { fixtureTree, removeFolders, tempFolder } from "../lib/fixture.js";
import { launch } from "../lib/harness.js";
import { openFromTree, paneShows, stored, storedWhen, treeRoots } from "../lib/page.js";
import { lumvarWindow, pressKeys, sleep, until, x11 } from "../lib/screen.js";

// A minute of rewrites is the real day; CI keeps it short unless asked.
const REWRITES = Number(process.env.LUMVAR_NEWCOMER_REWRITES ?? 15);

// Odd rounds rewrite the file in place; even rounds write a temporary file
// and rename it over the old one, as many editors and generators do.
const WRITER = `
  i=1
  while [ "$i" -le "$2" ]; do
    if [ $((i % 2)) -eq 1 ]; then
      printf '# Guide\\n\\nTick %s of the day.\\n' "$i" > "$1"
    else
      printf '# Guide\\n\\nTick %s of the day.\\n' "$i" > "$1.part" && mv "$1.part" "$1"
    fi
    sleep 1
    i=$((i + 1))
  done`;

/** Picks a folder in the native folder dialog by typing its path. */
async function chooseInFolderDialog(path) {
  const dialog = await until(
    () => x11("xdotool", ["search", "--onlyvisible", "--name", "^Add Folder$"]).split("\n")[0],
    "the folder dialog",
  );
  // From Home rather than Recent, where a typed path does not open a folder.
  await pressKeys(dialog, "alt+Home", "ctrl+l");
  x11("xdotool", ["type", "--delay", "10", path]);
  // The entry completes names inline as a selection after the cursor
  // ("my notes/later/"); Delete takes the completion back before Return.
  // Kept as a pause: the completion shows nothing outside the dialog to wait for.
  await sleep(500);
  await pressKeys(dialog, "Delete", "Return");
  await until(
    () => !x11("xdotool", ["search", "--onlyvisible", "--name", "^Add Folder$"]),
    "the dialog to close",
  );
}

describe("a newcomer's day", () => {
  let base;
  let dataDir;
  let app;
  let guide;
  before(() => {
    base = fixtureTree(
      { "my notes/guide.md": "# Guide\n\nThe first version.\n", "my notes/later/plan.md": "# Plan\n" },
      "day",
    );
    dataDir = tempFolder("day-data");
    guide = join(base, "my notes", "guide.md");
  });
  after(async () => {
    await app?.quit();
    removeFolders(base, dataDir);
  });

  it("goes by without a single wrong state", async () => {
    app = await launch({ dataDir });
    await app.waitFor("return !!document.querySelector('.placeholder-add')", 20000);
    await app.driver.findElement(By.css(".placeholder-add")).click();
    await chooseInFolderDialog(join(base, "my notes"));
    await until(async () => (await treeRoots(app)).length === 1, "the folder in the tree");
    assert.deepEqual(await treeRoots(app), [join(base, "my notes")]);
    await openFromTree(app, guide, "double");
    await paneShows(app, "main", guide, "The first version.");
    await storedWhen(dataDir, "session.json", (s) => s.currentFile === guide, "the file being read");
    await app.quit();

    app = await launch({ dataDir });
    await paneShows(app, "main", guide, "The first version.");
    await app.driver.findElement(By.css(".sidebar-footer .sidebar-tool")).click();
    await app.driver.findElement(By.css("#settings-language option[value='ja']")).click();
    await app.driver.findElement(By.css(".settings-segment button:nth-child(2)")).click();
    await pressKeys(await lumvarWindow(), "Escape");
    await app.waitFor("return !document.querySelector('.settings-modal')");
    const settings = await storedWhen(dataDir, "settings.json", (s) => s.theme === "dark", "the dark theme");
    assert.equal(settings.locale, "ja");
    assert.equal(
      await app.driver.executeScript("return matchMedia('(prefers-color-scheme: dark)').matches"),
      true,
    );
    assert.equal(
      await app.driver.executeScript("return document.querySelector('.sidebar-heading-title').textContent"),
      "開いているファイル",
    );

    // Every state the window passes through while the script runs.
    await app.driver.executeScript(`
      window.__states = [];
      const note = () => {
        const pane = document.querySelector(".content > .pane");
        const state = [
          pane?.querySelector(".markdown-body")?.textContent.trim() ?? null,
          pane?.querySelector(".pane-header-reloaded")?.textContent ?? null,
          document.querySelector(".notice")?.textContent ?? null,
          document.querySelectorAll(".open-item.missing").length,
        ];
        const last = window.__states[window.__states.length - 1];
        if (!last || state.some((v, i) => v !== last[i])) window.__states.push(state);
      };
      note();
      new MutationObserver(note).observe(document.body, { childList: true, subtree: true, characterData: true });`);
    const writer = spawn("sh", ["-c", WRITER, "sh", guide, String(REWRITES)], { stdio: "ignore" });
    const finished = new Promise((resolve) => writer.on("exit", resolve));
    for (let tick = 1; tick <= REWRITES; tick++) {
      await paneShows(app, "main", guide, `Tick ${tick} of the day.`);
    }
    assert.equal(await finished, 0);
    // Proving a negative: a late flash of an older text after the last tick would be recorded by now.
    await sleep(500);

    const states = await app.driver.executeScript("return window.__states");
    const expected = ["Guide\nThe first version."];
    for (let tick = 1; tick <= REWRITES; tick++) expected.push(`Guide\nTick ${tick} of the day.`);
    const texts = states.map(([text]) => text?.replace(/\n+/g, "\n"));
    const shown = texts.filter((text, i) => i === 0 || text !== texts[i - 1]);
    assert.deepEqual(shown, expected, "the view skipped, went back or showed a wrong text");
    for (const [text, stamp, notice, missing] of states.slice(1)) {
      assert.match(stamp ?? "", /^↻ \d{1,2}:\d{2}:\d{2}.* 更新$/, `stamp for ${text}`);
      assert.equal(notice, null, `a notice appeared: ${notice}`);
      assert.equal(missing, 0, "the file was marked missing");
    }
    assert.equal(readFileSync(guide, "utf8"), `# Guide\n\nTick ${REWRITES} of the day.\n`);
    assert.equal(stored(dataDir, "settings.json").theme, "dark");
    console.log(`the day's states: ${states.length}, screenshot: ${await app.screenshot("newcomer-day")}`);
  });
});
