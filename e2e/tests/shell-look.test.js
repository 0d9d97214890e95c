// Screenshots of the window's main states in light and dark, in English and
// Japanese, with checks that the colours and the texts really changed.
// The pictures land in e2e/out/shell-*.png; each path is printed.
import assert from "node:assert/strict";
import { realpathSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { Key } from "selenium-webdriver";
import { withApp } from "../lib/fixture.js";
import { repoRoot } from "../lib/harness.js";
import { startupRestored, useScheme } from "../lib/page.js";
import {
  chooseMenuItem,
  click,
  contextMenu,
  doubleClick,
  middleClick,
  treeDir,
  treeFile,
  waitNotice,
  waitPanes,
} from "./shell-support.js";

const examples = realpathSync(join(repoRoot, "examples"));

// The colour table's window, sidebar and text colours per scheme.
const SCHEMES = {
  light: {
    window: "rgb(255, 255, 255)",
    sidebar: "rgb(246, 248, 250)",
    text: "rgb(31, 35, 40)",
  },
  dark: { window: "rgb(13, 17, 23)", sidebar: "rgb(21, 27, 35)", text: "rgb(240, 246, 252)" },
};

const TEXTS = {
  en: {
    headings: ["Open Files", "Tree"],
    placeholder: ["Add Folder…", "Settings"],
    filter: "Filter by file name",
    copied: "Path copied",
    matches: (n) => (n === 1 ? "1 match" : `${n} matches`),
    menu: ["Open in Right Pane", "Keep Open", "Open in Editor", "Open Containing Folder", "Copy Path"],
  },
  ja: {
    headings: ["開いているファイル", "ツリー"],
    placeholder: ["フォルダを追加…", "設定"],
    filter: "ファイル名で絞り込み",
    copied: "パスをコピーしました",
    matches: (n) => `${n} 件`,
    menu: [
      "右ペインに表示",
      "固定して開く",
      "外部エディタで開く",
      "含まれているフォルダーを開く",
      "パスをコピー",
    ],
  },
};

/** Sets the theme through the shell and checks the window's colours follow. */
async function useSchemeColours(app, scheme) {
  await useScheme(app, scheme);
  const colours = await app.driver.executeScript(`
    const bg = (sel) => getComputedStyle(document.querySelector(sel)).backgroundColor;
    return [bg("body"), bg(".sidebar"), getComputedStyle(document.body).color];`);
  const { window, sidebar, text } = SCHEMES[scheme];
  assert.deepEqual(colours, [window, sidebar, text], `${scheme} colours`);
}

/** Takes the state's screenshot in both schemes, ending in light. */
async function shoot(app, name) {
  for (const scheme of ["dark", "light"]) {
    await useSchemeColours(app, scheme);
    console.log(`screenshot: ${await app.screenshot(`${name}-${scheme}`)}`);
  }
}

describe("what a newcomer sees at first launch", () => {
  let app;
  withApp({
    started: async (run) => {
      app = run.app;
      await startupRestored(app);
    },
  });

  it("shows the placeholder and an empty tree, light and dark", async () => {
    const texts = await app.driver.executeScript(`
      return [document.querySelector(".placeholder-title").textContent,
        document.querySelector(".sidebar-tree .sidebar-note").textContent,
        !!document.querySelector(".placeholder-hint")];`);
    assert.deepEqual(texts, ["Lumvar ルムヴァル", "Add a folder containing Markdown with “+”", false]);
    await shoot(app, "shell-first-launch");
  });
});

for (const locale of ["en", "ja"]) {
  describe(`the window in ${locale === "en" ? "English" : "Japanese"}`, () => {
    const texts = TEXTS[locale];
    let app;
    // The data folder: empty, or with the stored language.
    withApp({
      name: "look",
      files: locale === "ja" ? { "settings.json": JSON.stringify({ version: 1, locale: "ja" }) } : {},
      dataDir: (folder) => folder,
      paths: [examples],
      started: (run) => ({ app } = run),
    });

    it("labels the sidebar and the placeholder in the locale", async () => {
      const shown = await app.driver.executeScript(`
        const all = (sel) => [...document.querySelectorAll(sel)].map((e) => e.textContent);
        return [all(".sidebar-heading-title"), all(".placeholder-add"), document.querySelector(".tree-filter").placeholder];`);
      assert.deepEqual(shown, [texts.headings, texts.placeholder, texts.filter]);
      await shoot(app, `shell-${locale}-start`);
    });

    it("shows two documents side by side with the open-file list", async () => {
      await click(app, await treeDir(app, "guides"));
      await doubleClick(app, await treeFile(app, "README.md"));
      await click(app, await treeFile(app, "code-samples.md"));
      await middleClick(app, await treeFile(app, "design-note.md"));
      await waitPanes(app, {
        main: join(examples, "guides/code-samples.md"),
        right: join(examples, "design-note.md"),
      });
      await app.waitFor("return document.querySelectorAll('.markdown-body h1').length === 2");
      await shoot(app, `shell-${locale}-panes`);
    });

    it("filters the tree by file name and counts the matches", async () => {
      const filter = await app.driver.findElement({ css: ".tree-filter" });
      await filter.sendKeys("e");
      await app.waitFor(
        "return !document.querySelector('.tree-roots') && !!document.querySelector('.tree-children .tree-file')",
      );
      const [note, rows] = await app.driver.executeScript(`
        return [document.querySelector(".sidebar-tree .sidebar-note").textContent,
          document.querySelectorAll(".tree-children .tree-file").length];`);
      assert.equal(note, texts.matches(rows));
      await shoot(app, `shell-${locale}-filter`);
      await filter.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
      await app.waitFor("return !!document.querySelector('.tree-roots')");
    });

    it("shows a context menu over a notice", async () => {
      assert.deepEqual(await contextMenu(app, await treeFile(app, "tasks.md")), texts.menu);
      await chooseMenuItem(app, texts.menu[4]);
      await waitNotice(app, "info", texts.copied);
      await contextMenu(app, await treeFile(app, "README.md"));
      await shoot(app, `shell-${locale}-menu`);
    });
  });
}
