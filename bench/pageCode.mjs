// The benchmarks' page code (ui/bench/) is built here, never shipped with the
// app, and run in the app's own page beside its stylesheet, where the
// benchmarks reach it as window.__lumvarBench.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

function buildPageCode() {
  const ui = fileURLToPath(new URL("../ui/", import.meta.url));
  const out = mkdtempSync(path.join(tmpdir(), "lumvar-bench-"));
  try {
    const vite = path.join(ui, "node_modules/vite/bin/vite.js");
    execFileSync(
      process.execPath,
      [vite, "build", "-c", "vite.bench.config.ts", "--outDir", out, "--logLevel", "warn"],
      { cwd: ui, stdio: "inherit" },
    );
    return readFileSync(path.join(out, "bench-page.js"), "utf8");
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

/** Builds the page code once per benchmark and hands back what puts it into an app's page. */
export function benchPageCode() {
  const code = buildPageCode();
  return async (app) => {
    await app.waitFor("return !!window.lumvar && !!document.querySelector('.app-root')");
    await app.driver.executeScript(`${code}\nwindow.__lumvarBench = lumvarBench;`);
  };
}
