// Starts the real executable under Xvfb, drives it through WebKitWebDriver,
// and tears everything down. One app per test file; each gets its own data
// folder so tests never see each other's (or the developer's) settings.
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { Builder } from "selenium-webdriver";

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, "..", "..");
export const executable = process.env.LUMVAR_BIN ?? join(repoRoot, "build", "lumvar");
export const outDir = join(repoRoot, "e2e", "out");

function freePort() {
  return new Promise((res, rej) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => res(port));
    });
    server.on("error", rej);
  });
}

function waitForPort(port, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  return new Promise((res, rej) => {
    const attempt = async () => {
      try {
        const r = await fetch(`http://127.0.0.1:${port}/status`);
        if (r.ok) return res();
      } catch {
        // not listening yet
      }
      if (Date.now() > deadline) return rej(new Error(`WebKitWebDriver did not start on port ${port}`));
      setTimeout(attempt, 100);
    };
    attempt();
  });
}

/**
 * A running Lumvar with a WebDriver session on its window. Pass `dataDir` to
 * reuse a data folder across launches (a restart); it is then left in place.
 */
// How long a session's end is awaited before the driver and the app are ended.
const QUIT_WAIT_MS = 15_000;

export async function launch({ paths = [], env = {}, dataDir: givenDataDir } = {}) {
  const dataDir = givenDataDir ?? mkdtempSync(join(tmpdir(), "lumvar-e2e-data-"));
  const port = await freePort();
  // A process group of its own, holding the driver and the app it starts, so
  // the app can be ended with it even when its page crashed or hung.
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: { ...process.env, LUMVAR_DATA_DIR: dataDir, ...env },
    stdio: ["ignore", "ignore", "pipe"],
    detached: true,
  });
  const endAll = () => {
    try {
      process.kill(-driverProcess.pid, "SIGKILL");
    } catch {
      // Already gone.
    }
  };
  let driverErrors = "";
  driverProcess.stderr.on("data", (chunk) => (driverErrors += chunk));
  await waitForPort(port, 15000);
  const capabilities = {
    browserName: "Lumvar",
    "webkitgtk:browserOptions": { binary: executable, args: ["--automation", ...paths] },
  };
  let driver;
  try {
    driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities(capabilities)
      .build();
  } catch (error) {
    endAll();
    throw new Error(`could not start a session: ${error.message}\n${driverErrors}`, { cause: error });
  }
  const app = {
    driver,
    dataDir,
    /** Everything written to standard error so far, by the driver and by the app it started. */
    get stderr() {
      return driverErrors;
    },
    /** Runs window.lumvar.invoke in the page; resolves to {ok, value} or {ok:false, error}. */
    async invoke(command, args) {
      // JSON text, because the WebDriver transport does not keep member order.
      const text = await driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         window.lumvar.invoke(arguments[0], arguments[1]).then(
           (value) => done(JSON.stringify({ ok: true, value })),
           (error) => done(JSON.stringify({ ok: false, error })));`,
        command,
        args,
      );
      return JSON.parse(text);
    },
    async waitFor(script, timeoutMs = 10000, ...args) {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const value = await driver.executeScript(script, ...args);
        if (value) return value;
        if (Date.now() > deadline) throw new Error(`timed out waiting for: ${script}`);
        await new Promise((r) => setTimeout(r, 100));
      }
    },
    async screenshot(name) {
      mkdirSync(outDir, { recursive: true });
      const file = join(outDir, `${name}.png`);
      writeFileSync(file, await driver.takeScreenshot(), "base64");
      return file;
    },
    async quit() {
      // After a page crash the driver may never answer: then the driver and
      // the app are ended. Otherwise only the driver, as the app finishes on its own.
      let timer;
      const ended = await Promise.race([
        driver.quit().then(
          () => true,
          // The session may already have ended with the window.
          () => true,
        ),
        new Promise((resolve) => (timer = setTimeout(() => resolve(false), QUIT_WAIT_MS))),
      ]);
      clearTimeout(timer);
      try {
        if (ended) driverProcess.kill();
        else endAll();
      } finally {
        if (!givenDataDir) rmSync(dataDir, { recursive: true, force: true });
      }
    },
  };
  return app;
}
