// The UI folder-graph check against small trees: each form of import closes
// a cycle it must name, and text that only looks like an import closes none.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

const script = join(dirname(fileURLToPath(import.meta.url)), "check-ui-cycles.mjs");
const made = [];
after(() => made.forEach((dir) => rmSync(dir, { recursive: true, force: true })));

// state/store.ts imports panes/view.tsx; `back` is the file that may import state back.
function check(back, backPath = "panes/view.tsx") {
  const root = mkdtempSync(join(tmpdir(), "ui-cycles-"));
  made.push(root);
  const files = {
    "state/store.ts": 'import { View } from "../panes/view";\nexport const store = View;\n',
    "panes/view.tsx": "export const View = 1;\n",
    "document/place/spot.ts": 'import { parse } from "../markdown/parse";\nexport const spot = parse;\n',
    "document/markdown/parse.ts": "export const parse = 1;\n",
  };
  files[backPath] = `${files[backPath] ?? ""}${back}\n`;
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(dirname(join(root, path)), { recursive: true });
    writeFileSync(join(root, path), text);
  }
  const run = spawnSync(process.execPath, [script, root], { encoding: "utf8" });
  return { status: run.status, output: run.stdout + run.stderr };
}

describe("the UI folder graph check", () => {
  it("passes a tree without a cycle", () => {
    const { status, output } = check("");
    assert.equal(status, 0, output);
    assert.match(output, /No cycle\./);
  });

  for (const [form, back] of [
    ["an import", 'import { store } from "../state/store";'],
    ["a type-only import", 'import type { store } from "../state/store.ts";'],
    ["a re-export", 'export * from "../state/store";'],
    ["a side-effect import", 'import "../state/store";'],
    ["a dynamic import", 'export const load = () => import("../state/store");'],
    ["an import over several lines", 'import {\n  store,\n  type Other,\n} from "../state/store";'],
  ]) {
    it(`names the cycle ${form} closes, with the import`, () => {
      const { status, output } = check(back);
      assert.equal(status, 1, output);
      assert.match(output, /1 import cycle between ui\/ folders/);
      assert.match(output, /panes -> state -> panes/);
      assert.match(output, /panes\/view\.tsx imports "\.\.\/state\/store(\.ts)?"/);
    });
  }

  it("tells the rooms inside document/ apart", () => {
    const { status, output } = check('import { spot } from "../place/spot";', "document/markdown/parse.ts");
    assert.equal(status, 1, output);
    assert.match(output, /document\/markdown -> document\/place -> document\/markdown/);
  });

  for (const [what, back, path] of [
    ["a comment", '// import { store } from "../state/store";\n/* import("../state/store") */'],
    [
      "a string",
      'export const text = `import "../state/store"`;\nexport const t = \'import("../state/store")\';',
    ],
    ["a regular expression", 'export const re = /import "..\\/state\\/store"/;'],
    ["a test file", 'import { store } from "../state/store";', "panes/view.test.tsx"],
    ["the test helpers", 'import { store } from "../state/store";', "testing/fake.ts"],
  ]) {
    it(`ignores an import in ${what}`, () => {
      const { status, output } = check(back, path);
      assert.equal(status, 0, output);
    });
  }

  it("fails on an import that names no file", () => {
    const { status, output } = check('import { gone } from "../state/gone";');
    assert.equal(status, 1, output);
    assert.match(output, /panes\/view\.tsx imports "\.\.\/state\/gone"/);
  });
});
