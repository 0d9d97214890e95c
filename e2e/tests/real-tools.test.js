// Documents written the way build scripts, generators and loggers write them,
// by real shell processes, while the window shows them; and a start-up whose
// settings file is garbage.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { fixtureTree, removeFolders, rootsInTree, tempFolder, withApp } from "../lib/fixture.js";
import { launch } from "../lib/harness.js";
import {
  noticeShown,
  openFromTree,
  openList,
  paneShows,
  panes,
  recordNotices,
  stored,
  storedWhen,
} from "../lib/page.js";

/** Runs a shell script in `cwd`, as a build script would run. */
const sh = (cwd, script) => execFileSync("sh", ["-c", script], { cwd, timeout: 60000 });

/**
 * Starts noting, in the page, every distinct text the main pane's document
 * shows, reduced by `pattern`'s first group ("Version (\d+)"); `seen()` gives
 * them in the order they appeared.
 */
async function recordVersions(app, pattern) {
  await app.driver.executeScript(
    `window.__versions = [];
     const pattern = new RegExp(arguments[0]);
     const check = () => {
       const body = document.querySelector(".content > .pane:not(.pane-right) .markdown-body");
       const all = [...(body?.textContent ?? "").matchAll(new RegExp(pattern, "g"))];
       const v = all.length ? all[all.length - 1][1] : null;
       if (v !== null && window.__versions[window.__versions.length - 1] !== v) window.__versions.push(v);
     };
     check();
     new MutationObserver(check).observe(document.querySelector(".content"), {
       childList: true, subtree: true, characterData: true });`,
    pattern,
  );
  return {
    seen: () => app.driver.executeScript("return window.__versions.slice()"),
    until: (last) => app.waitFor("return window.__versions.includes(arguments[0])", 30000, String(last)),
  };
}

const numbers = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => String(from + i));

describe("reload with the tools that write Markdown", () => {
  let app;
  let work;
  let notices;

  withApp({
    name: "tools",
    files: {
      // Links, as a project's index would have them; the guide is reached
      // through the linked folder, the way its readers know it.
      "work/index.md":
        "# Index\n\n[Report](gen/out/report.md) [Guide](docs/current/guide.md) [Log](logs/live.md)\n",
      "work/gen/out/report.md": "# Report\n\nVersion 0.\n",
      "work/docs/v3/guide.md": "# Guide\n\nVersion 0.\n",
      "work/logs/live.md": "# Live log\n\n",
    },
    prepare: (base) => {
      work = join(base, "work");
      symlinkSync("v3", join(work, "docs/current"));
    },
    paths: () => [work],
    ready: rootsInTree(1),
    started: async (run) => {
      app = run.app;
      notices = await recordNotices(app);
    },
  });

  /** Shows the index, then follows its link named `text` in the main pane. */
  async function follow(text, path) {
    await openFromTree(app, join(work, "index.md"));
    await paneShows(app, "main", join(work, "index.md"), "Index");
    const link = await app.driver.findElement(By.linkText(text));
    await link.click();
    await paneShows(app, "main", path);
  }

  it("a folder deleted and made again 20 times shows every version, in order", async () => {
    await follow("Report", join(work, "gen/out/report.md"));
    await paneShows(app, "main", join(work, "gen/out/report.md"), "Version 0.");
    const versions = await recordVersions(app, "Version (\\d+)\\.");
    // The folder above the file goes too, as `rm -rf build` takes its outputs.
    sh(
      work,
      `for i in $(seq 1 20); do
         rm -rf gen && mkdir -p gen/out && printf '# Report\\n\\nVersion %s.\\n' "$i" > gen/out/report.md
         sleep 0.6
       done`,
    );
    await versions.until(20);
    assert.deepEqual(await versions.seen(), numbers(0, 20));
    assert.deepEqual(await notices.seen(), []);
  });

  it("the same through a linked folder: events come under the name the page opened", async () => {
    const guide = join(work, "docs/current/guide.md");
    await follow("Guide", guide);
    await paneShows(app, "main", guide, "Version 0.");
    assert.ok(
      (await openList(app)).some((e) => e.path === guide),
      "the list keeps the linked name",
    );
    const versions = await recordVersions(app, "Version (\\d+)\\.");
    sh(
      join(work, "docs"),
      `for i in $(seq 1 20); do
         rm -rf v3 && mkdir v3 && printf '# Guide\\n\\nVersion %s.\\n' "$i" > v3/guide.md
         sleep 0.6
       done`,
    );
    await versions.until(20);
    assert.deepEqual(await versions.seen(), numbers(0, 20));
    assert.equal((await panes(app)).main.path, guide);
    await app.screenshot("real-tools-linked-folder");
    assert.deepEqual(await notices.seen(), []);
  });

  it("a file appended every 100 ms for 10 s is followed live", async () => {
    const log = join(work, "logs/live.md");
    await follow("Log", log);
    const versions = await recordVersions(app, "line (\\d+)");
    sh(
      join(work, "logs"),
      `for i in $(seq 1 100); do printf 'line %s\\n\\n' "$i" >> live.md; sleep 0.1; done`,
    );
    await versions.until(100);
    const seen = await versions.seen();
    console.log(`versions of the log the page showed while it was written: ${seen.length}`);
    assert.ok(seen.length >= 25, `only ${seen.length} versions appeared`);
    const asNumbers = seen.map(Number);
    assert.deepEqual(
      asNumbers,
      [...asNumbers].sort((a, b) => a - b),
      "versions arrive in order",
    );
  });
});

describe("a settings file that cannot be read", () => {
  let app;
  let base;
  let dataDir;

  before(() => {
    base = fixtureTree(
      { "notes/a.md": "# A\n\nText of a.\n", "notes/b.md": "# B\n\nText of b.\n" },
      "garbage",
    );
    dataDir = tempFolder("garbage-data");
  });
  after(async () => {
    await app?.quit();
    removeFolders(base, dataDir);
  });

  it("is kept aside with one notice naming it, and the session still restores", async () => {
    const notes = join(base, "notes");
    // What a disk fault or a stray binary write leaves: bytes that are no text.
    const garbage = Buffer.from([0x7b, 0x22, 0xff, 0xfe, 0x00, 0x9c, 0x22, 0x3a, 0xc3, 0x28, 0x7d]);
    writeFileSync(join(dataDir, "settings.json"), garbage);
    writeFileSync(
      join(dataDir, "session.json"),
      JSON.stringify({
        version: 1,
        roots: [notes],
        openFiles: [join(notes, "a.md"), join(notes, "b.md")],
        previewFile: null,
        currentFile: join(notes, "b.md"),
        rightFile: null,
      }),
    );
    app = await launch({ dataDir });
    const kept = join(dataDir, "settings.json.unreadable");
    await noticeShown(
      app,
      "error",
      `Failed to load settings.json: stream did not contain valid UTF-8. The file was kept as ${kept}`,
    );
    await paneShows(app, "main", join(notes, "b.md"), "Text of b.");
    assert.deepEqual(
      (await openList(app)).map((e) => e.path),
      [join(notes, "a.md"), join(notes, "b.md")],
    );
    assert.deepEqual(readFileSync(kept), garbage, "the kept file is the garbage, byte for byte");
    // The defaults are written afresh beside it.
    const settings = await storedWhen(dataDir, "settings.json", (s) => s.version === 1, "fresh defaults");
    assert.equal(settings.theme, "auto");
    assert.ok(existsSync(kept));
    assert.equal(stored(dataDir, "session.json").roots[0], notes);
    await app.screenshot("real-tools-garbage-settings");
  });
});
