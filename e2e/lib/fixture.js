// What most test files set up the same way: a temporary folder of fixture
// files, the app launched on it and waited for, and both gone at the end.
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before } from "node:test";
import { launch } from "./harness.js";
import { lumvarWindow } from "./screen.js";

/**
 * Writes files given as {relative path: text or bytes} under `base`,
 * creating folders; a path ending in "/" makes an empty folder.
 */
export function writeTree(base, files) {
  for (const [rel, content] of Object.entries(files)) {
    const path = join(base, rel);
    if (rel.endsWith("/")) {
      mkdirSync(path, { recursive: true });
      continue;
    }
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, content);
  }
}

/** A fresh empty temporary folder, by its canonical path (the host answers with canonical paths). */
export function tempFolder(name) {
  return realpathSync(mkdtempSync(join(tmpdir(), `lumvar-e2e-${name}-`)));
}

/** A fresh temporary folder holding `files` (as `writeTree` takes them); its canonical path. */
export function fixtureTree(files, name = "tree") {
  const base = tempFolder(name);
  writeTree(base, files);
  return base;
}

/** Removes folders made by `tempFolder` or `fixtureTree`; ones never made are passed over. */
export function removeFolders(...paths) {
  for (const path of paths) if (path) rmSync(path, { recursive: true, force: true });
}

/** Page checks for `ready`: how many file rows, or folder roots, the tree shows. */
export const filesInTree = (count) =>
  `return document.querySelectorAll('.tree-file').length === ${Number(count)}`;
export const rootsInTree = (count) =>
  `return document.querySelectorAll('.tree-root').length === ${Number(count)}`;
const atLeastRoots = (count) => `return document.querySelectorAll('.tree-root').length >= ${Number(count)}`;

/**
 * Launches the app for a test: `files` (when given) are written into a fresh
 * folder named after `name`, `prepare(base)` adds what a table of texts cannot
 * (links, copies), and the app starts on `paths(base)` (or the given list;
 * the folder itself when neither is given). It is handed back once the page
 * answers `ready` (a page script; by default, every path a root of the tree),
 * with the X window's id too when `window` is set. `stop()` quits the app and
 * removes the folder. Other options go to `launch` (`env`, and `dataDir`,
 * which may be a function of the folder).
 */
export async function startApp({
  files,
  name = "app",
  prepare,
  paths,
  ready,
  readyTimeoutMs = 20000,
  window = false,
  dataDir,
  ...options
} = {}) {
  const base = files ? fixtureTree(files, name) : null;
  let app;
  try {
    await prepare?.(base);
    const list = typeof paths === "function" ? paths(base) : (paths ?? (base ? [base] : []));
    app = await launch({
      paths: list,
      dataDir: typeof dataDir === "function" ? dataDir(base) : dataDir,
      ...options,
    });
    await app.waitFor(ready ?? atLeastRoots(list.length), readyTimeoutMs);
    const id = window ? await lumvarWindow() : undefined;
    return {
      app,
      base,
      window: id,
      async stop() {
        try {
          await app.quit();
        } finally {
          removeFolders(base);
        }
      },
    };
  } catch (error) {
    try {
      await app?.quit();
    } finally {
      removeFolders(base);
    }
    throw error;
  }
}

/**
 * One app for the tests of the enclosing `describe`: started as `startApp`
 * starts it before them, and stopped after them. `started(run)` is given
 * { app, base, window } once the page is ready, to keep them and to record
 * what the tests read later.
 */
export function withApp({ started, ...options }) {
  let run;
  before(async () => {
    run = await startApp(options);
    await started?.(run);
  });
  after(() => run?.stop());
}
