// The desktop integration in the real app: menu bar keys, Always on Top,
// menu language, clipboard, printing, window placement at launch, files
// handed to a running instance, and the close button.
//
// Each suite runs on a private X display with a window manager (keep-above,
// full screen and the close button are the window manager's business) and a
// private session bus, so nothing here can reach another Lumvar.
import assert from "node:assert/strict";
import { execFile, execFileSync, spawn } from "node:child_process";
import { mkdirSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fixtureTree, removeFolders, tempFolder } from "../lib/fixture.js";
import { executable, launch, outDir } from "../lib/harness.js";
import { sleep, until } from "../lib/screen.js";

/** Resolves with the first line a child writes to the given stream. */
function firstLine(stream, what) {
  return new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error(`${what} did not start`)), 15000);
    stream.on("data", (chunk) => {
      text += chunk;
      const end = text.indexOf("\n");
      if (end >= 0) {
        clearTimeout(timer);
        resolve(text.slice(0, end).trim());
      }
    });
  });
}

/**
 * A private X display running openbox, and a private session bus. On a
 * machine busy with other displays a window manager now and then never
 * takes the root window; a second, fresh display is tried before giving up.
 */
async function startDesktop() {
  try {
    return await startDesktopOnce();
  } catch (error) {
    console.log(`# the first display did not come up (${error.message}); trying a fresh one`);
    return startDesktopOnce();
  }
}

async function startDesktopOnce() {
  const children = [];
  const stop = () => children.forEach((child) => child.kill());
  try {
    const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1400x1000x24", "-nolisten", "tcp"], {
      stdio: ["ignore", "ignore", "ignore", "pipe"],
    });
    children.push(xvfb);
    const env = { DISPLAY: `:${await firstLine(xvfb.stdio[3], "Xvfb")}` };
    const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
      stdio: ["ignore", "pipe", "ignore"],
    });
    children.push(bus);
    env.DBUS_SESSION_BUS_ADDRESS = await firstLine(bus.stdout, "dbus-daemon");
    const wm = spawn("openbox", ["--sm-disable"], {
      env: { ...process.env, ...env },
      stdio: ["ignore", "ignore", "pipe"],
    });
    children.push(wm);
    let wmErrors = "";
    wm.stderr.on("data", (chunk) => (wmErrors += chunk));
    const desktop = { env, stop, run: (tool, args) => run(env, tool, args) };
    const managed = () => desktop.run("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"]).includes("window id");
    await until(managed, "openbox", 20000).catch((error) => {
      throw new Error(`${error.message} on ${env.DISPLAY}: ${wmErrors}`);
    });
    return desktop;
  } catch (error) {
    stop();
    throw error;
  }
}

function run(env, tool, args) {
  try {
    return execFileSync(tool, args, { env: { ...process.env, ...env }, encoding: "utf8", stdio: "pipe" });
  } catch {
    return "";
  }
}

/** The app's top-level window, once it is on screen. */
async function mainWindow(desktop) {
  return until(
    () => desktop.run("xdotool", ["search", "--onlyvisible", "--name", "Lumvar$"]).split("\n")[0],
    "window",
  );
}

function windowInfo(desktop, id) {
  const text = desktop.run("xwininfo", ["-id", id]);
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(text)?.[1]);
  return {
    mapped: text.includes("IsViewable"),
    // The frame's corner: the client's absolute position less its offset in the frame.
    x: number("Absolute upper-left X") - number("Relative upper-left X"),
    y: number("Absolute upper-left Y") - number("Relative upper-left Y"),
    width: number("Width"),
    height: number("Height"),
  };
}

const windowStates = (desktop, id) => desktop.run("xprop", ["-id", id, "_NET_WM_STATE"]);

/** Starts recording host events in the page; `events()` reads them back. */
async function recordEvents(app) {
  await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    window.__hostEvents = [];
    const names = ["lumvar://menu", "lumvar://always-on-top", "lumvar://open-files"];
    Promise.all(names.map((name) => window.lumvar.listen(name, (payload) => window.__hostEvents.push([name, payload]))))
      .then(() => done(true));`);
  return {
    all: () => app.driver.executeScript("return window.__hostEvents.slice()"),
    clear: () => app.driver.executeScript("window.__hostEvents.length = 0"),
  };
}

async function launchOn(desktop, { env = {}, settings, paths = [] } = {}) {
  let dataDir;
  if (settings !== undefined) {
    dataDir = fixtureTree({ "settings.json": settings }, "settings");
  }
  const app = await launch({ env: { ...desktop.env, ...env }, dataDir, paths });
  await app.waitFor("return document.readyState === 'complete' && !!window.lumvar");
  const quit = app.quit;
  app.quit = async () => {
    await quit();
    removeFolders(dataDir);
  };
  return app;
}

async function press(desktop, id, ...keys) {
  desktop.run("xdotool", ["windowactivate", "--sync", id]);
  for (const key of keys) {
    desktop.run("xdotool", ["key", "--clearmodifiers", key]);
    // A person's pace between chords: a menu the last one opened is up before the next.
    await sleep(150);
  }
}

/** The menu bar's pixels: the top strip of the window's client area. */
function menuBarPixels(desktop, id, name) {
  mkdirSync(outDir, { recursive: true });
  const file = join(outDir, `${name}.png`);
  desktop.run("import", ["-window", id, "-crop", "420x20+0+0", "+repage", file]);
  return execFileSync("convert", [file, "rgb:-"]);
}

/** Waits until the menu bar's pixels pass `test` and read the same twice in a row (a redraw is over); gives them back. */
function menuBarWhen(desktop, id, name, test) {
  let last = null;
  return until(() => {
    const now = menuBarPixels(desktop, id, name);
    const settled = last !== null && now.equals(last) && test(now);
    last = now;
    return settled && now;
  }, `the menu bar to show ${name}`);
}

describe("the menu bar", () => {
  let desktop;
  let app;
  let id;
  let events;
  before(async () => {
    desktop = await startDesktop();
    app = await launchOn(desktop);
    id = await mainWindow(desktop);
    events = await recordEvents(app);
  });
  after(async () => {
    await app?.quit();
    desktop?.stop();
  });

  it("sends each item's identifier once when its keys are pressed", async () => {
    const cases = [
      ["ctrl+b", "toggle-sidebar"],
      ["ctrl+shift+c", "copy-markdown"],
      ["ctrl+equal", "zoom-in"],
      ["ctrl+minus", "zoom-out"],
      ["ctrl+0", "actual-size"],
      ["ctrl+a", "select-all"],
    ];
    for (const [keys, expected] of cases) {
      await events.clear();
      await press(desktop, id, keys);
      await until(async () => (await events.all()).length > 0, `the event for ${keys}`);
      // Proving a negative: a second event for the same keys would have come by now.
      await sleep(300);
      assert.deepEqual(await events.all(), [["lumvar://menu", expected]], keys);
    }
  });

  it("toggles Always on Top from the Window menu and reports each new state", async () => {
    await events.clear();
    assert.doesNotMatch(windowStates(desktop, id), /_NET_WM_STATE_ABOVE/);
    const chooseAlwaysOnTop = () =>
      press(desktop, id, "F10", "Right", "Right", "Right", "Right", "Down", "Return");
    await chooseAlwaysOnTop();
    await until(() => /_NET_WM_STATE_ABOVE/.test(windowStates(desktop, id)), "keep-above");
    await chooseAlwaysOnTop();
    await until(() => !/_NET_WM_STATE_ABOVE/.test(windowStates(desktop, id)), "keep-above to end");
    assert.deepEqual(await events.all(), [
      ["lumvar://always-on-top", true],
      ["lumvar://always-on-top", false],
    ]);
  });

  // Alt+letter opens a menu and a letter then chooses its item: Window ▸
  // Always on _Top, and View ▸ Toggle _Sidebar, which the page hears of.
  it("opens menus and chooses items by their mnemonics", async () => {
    await events.clear();
    await press(desktop, id, "alt+w", "t");
    await until(() => /_NET_WM_STATE_ABOVE/.test(windowStates(desktop, id)), "keep-above");
    await press(desktop, id, "alt+w", "t");
    await until(() => !/_NET_WM_STATE_ABOVE/.test(windowStates(desktop, id)), "keep-above to end");
    await press(desktop, id, "alt+v", "s");
    await until(async () => (await events.all()).length === 3, "the sidebar item");
    assert.deepEqual(await events.all(), [
      ["lumvar://always-on-top", true],
      ["lumvar://always-on-top", false],
      ["lumvar://menu", "toggle-sidebar"],
    ]);
  });

  it("switches the bar to Japanese and back, keeping one set of keys", async () => {
    const english = await menuBarWhen(desktop, id, "menu-bar-english", () => true);
    assert.deepEqual(await app.invoke("set_menu_locale", { locale: "ja" }), { ok: true, value: null });
    const japanese = await menuBarWhen(desktop, id, "menu-bar-japanese", (bar) => !bar.equals(english));
    assert.notDeepEqual(japanese, english, "the bar did not change");
    for (const locale of ["ja-JP", "JA", ""]) {
      // Each from the Japanese bar, so that the English one is this locale's doing.
      await app.invoke("set_menu_locale", { locale: "ja" });
      await menuBarWhen(desktop, id, "menu-bar-japanese", (bar) => bar.equals(japanese));
      await app.invoke("set_menu_locale", { locale });
      await menuBarWhen(desktop, id, "menu-bar-again", (bar) => bar.equals(english)).catch((error) => {
        throw new Error(`"${locale}" gives English: ${error.message}`, { cause: error });
      });
    }
    // Rebuilt bars replace the old keys rather than adding to them.
    await events.clear();
    await press(desktop, id, "ctrl+b");
    await until(async () => (await events.all()).length > 0, "the event");
    // Proving a negative: a second event, from keys the old bar kept, would have come by now.
    await sleep(300);
    assert.deepEqual(await events.all(), [["lumvar://menu", "toggle-sidebar"]]);
    assert.deepEqual(await app.invoke("set_menu_locale", { locale: 7 }), {
      ok: false,
      error:
        "invalid args `locale` for command `set_menu_locale`: invalid type: integer `7`, expected a string",
    });
  });

  it("lets the standard edit items act in the page without telling it", async () => {
    await app.driver.executeScript(`
      const field = document.createElement("textarea");
      field.id = "edit-probe";
      document.body.appendChild(field);
      field.focus();`);
    const value = () => app.driver.executeScript("return document.getElementById('edit-probe').value");
    await events.clear();
    await app.invoke("copy_text", { text: "pasted ノート" });
    await press(desktop, id, "ctrl+v");
    await until(async () => (await value()) === "pasted ノート", "the paste");
    await app.driver.executeScript("document.getElementById('edit-probe').select()");
    await press(desktop, id, "ctrl+x");
    await until(async () => (await value()) === "", "the cut");
    await press(desktop, id, "ctrl+z");
    await until(async () => (await value()) === "pasted ノート", "the undo");
    await app.driver.executeScript("document.getElementById('edit-probe').setSelectionRange(0, 6)");
    await press(desktop, id, "ctrl+c");
    await until(() => desktop.run("xclip", ["-o", "-selection", "clipboard"]) === "pasted", "the copy");
    assert.deepEqual(await events.all(), []);
    await app.driver.executeScript("document.getElementById('edit-probe').remove()");
  });

  it("puts copied text on the clipboard unchanged", async () => {
    const clipboard = () => desktop.run("xclip", ["-o", "-selection", "clipboard"]);
    for (const text of ["日本語のテキスト — ノート ✓", "two\nlines", ""]) {
      assert.deepEqual(await app.invoke("copy_text", { text }), { ok: true, value: null });
      assert.equal(clipboard(), text);
    }
  });

  it("copies the canonical path of an item in an added folder and refuses others", async () => {
    const folder = fixtureTree({ "real ノート/a.md": "# a\n" }, "copy");
    try {
      symlinkSync(join(folder, "real ノート"), join(folder, "alias"));
      assert.equal((await app.invoke("add_root", { path: folder })).ok, true);
      assert.deepEqual(await app.invoke("copy_path", { path: join(folder, "alias", "a.md") }), {
        ok: true,
        value: null,
      });
      assert.equal(
        desktop.run("xclip", ["-o", "-selection", "clipboard"]),
        join(folder, "real ノート", "a.md"),
      );
      assert.deepEqual(await app.invoke("copy_path", { path: "/etc/hostname" }), {
        ok: false,
        error: "Path is outside the added folders",
      });
    } finally {
      removeFolders(folder);
    }
  });

  it("opens the print dialog only after Print was chosen, once per choice", async () => {
    const printDialog = () => desktop.run("xdotool", ["search", "--onlyvisible", "--name", "^Print$"]).trim();
    assert.deepEqual(await app.invoke("print_webview", {}), { ok: true, value: null });
    // Proving a negative: a print dialog that should not open would be up by now.
    await sleep(800);
    assert.equal(printDialog(), "", "printed without a menu choice");

    await events.clear();
    await press(desktop, id, "ctrl+p");
    await until(async () => (await events.all()).length > 0, "the print event");
    assert.deepEqual(await events.all(), [["lumvar://menu", "print"]]);
    assert.deepEqual(await app.invoke("print_webview", {}), { ok: true, value: null });
    const dialog = await until(printDialog, "the print dialog");
    desktop.run("xdotool", ["windowactivate", "--sync", dialog]);
    desktop.run("xdotool", ["key", "Escape"]);
    await until(() => printDialog() === "", "the print dialog to close");

    assert.deepEqual(await app.invoke("print_webview", {}), { ok: true, value: null });
    // Proving a negative: a print dialog that should not open would be up by now.
    await sleep(800);
    assert.equal(printDialog(), "", "one choice printed twice");
  });
});

describe("the window at launch", () => {
  let desktop;
  before(async () => {
    desktop = await startDesktop();
  });
  after(() => desktop?.stop());

  const cases = [
    {
      name: "a stored placement and always-on-top are applied",
      settings: JSON.stringify({ alwaysOnTop: true, window: { x: 120, y: 90, width: 900, height: 640 } }),
      expected: { x: 120, y: 90, width: 900, height: 640 },
      above: true,
    },
    {
      name: "a placement on a monitor that is gone is centred on the one there is",
      settings: JSON.stringify({
        alwaysOnTop: "true",
        window: { x: 5000, y: 4000, width: 800, height: 600 },
      }),
      expected: { x: 300, y: 200, width: 800, height: 600 },
      above: false,
    },
    {
      name: "a placement of width 0 leaves the configured size",
      settings: JSON.stringify({ window: { x: 300, y: 200, width: 0, height: 600 } }),
      expected: { width: 1240, height: 860 },
      above: false,
    },
    {
      name: "settings that are not JSON start the app as if there were none",
      settings: '{"alwaysOnTop": true, "window": ',
      expected: { width: 1240, height: 860 },
      above: false,
    },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      const app = await launchOn(desktop, { settings: c.settings });
      try {
        const id = await mainWindow(desktop);
        await until(
          () => {
            const info = windowInfo(desktop, id);
            return Object.entries(c.expected).every(([key, value]) => info[key] === value);
          },
          `${JSON.stringify(c.expected)}, have ${JSON.stringify(windowInfo(desktop, id))}`,
        );
        assert.equal(/_NET_WM_STATE_ABOVE/.test(windowStates(desktop, id)), c.above);
      } finally {
        await app.quit();
      }
    });
  }

  it("shows the Japanese menu when the stored locale is ja, as set_menu_locale does", async () => {
    const first = await launchOn(desktop);
    let switched;
    try {
      const id = await mainWindow(desktop);
      const english = await menuBarWhen(desktop, id, "menu-bar-first", () => true);
      await first.invoke("set_menu_locale", { locale: "ja" });
      switched = await menuBarWhen(desktop, id, "menu-bar-switched", (bar) => !bar.equals(english));
    } finally {
      await first.quit();
    }
    const second = await launchOn(desktop, { settings: JSON.stringify({ locale: "ja" }) });
    try {
      const id = await mainWindow(desktop);
      await menuBarWhen(desktop, id, "menu-bar-stored-ja", (bar) => bar.equals(switched));
    } finally {
      await second.quit();
    }
  });
});

describe("one instance per user", () => {
  let desktop;
  let app;
  let events;
  let folder;
  // A plain `lumvar ARGS` on the same display and bus; resolves with its exit
  // status and what it wrote to standard error.
  const lumvar = (args, cwd) =>
    new Promise((resolve) => {
      const env = { ...process.env, ...desktop.env, LUMVAR_DATA_DIR: folder };
      execFile(executable, args, { env, cwd, timeout: 20000 }, (error, _, stderr) =>
        resolve({ status: error ? (error.code ?? -1) : 0, stderr }),
      );
    });

  before(async () => {
    desktop = await startDesktop();
    folder = tempFolder("handover");
    app = await launchOn(desktop, { env: { LUMVAR_AUTOMATION_UNIQUE: "1" } });
    await mainWindow(desktop);
    events = await recordEvents(app);
  });
  after(async () => {
    await app?.quit();
    desktop?.stop();
    removeFolders(folder);
  });

  // The page pulls the queue itself on the event and opens what it gets, adding
  // the folder of each Markdown file; the host then knows those folders.
  it("hands the files of a second launch to the running page, with one event", async () => {
    const files = [
      join(folder, "one", "a b", "ノート.md"),
      join(folder, "two", "x.md"),
      join(folder, "three", "y z.md"),
    ];
    for (const file of files) {
      mkdirSync(join(file, ".."), { recursive: true });
      writeFileSync(file, "# note\n");
    }
    const known = async () =>
      Promise.all(files.map(async (path) => (await app.invoke("stat_file", { path })).value));
    assert.deepEqual(await known(), [false, false, false]);

    // A missing path is named in the terminal of the launch that was given it.
    const args = ["ノート.md", "gone.md", files[1], `file://${join(folder, "three")}/y%20z.md`];
    assert.deepEqual(await lumvar(args, join(folder, "one", "a b")), {
      status: 0,
      stderr: "lumvar: cannot open 'gone.md': No such file or directory (os error 2)\n",
    });
    await until(async () => (await known()).every(Boolean), "the page to open the handed-over files");
    assert.deepEqual(await events.all(), [["lumvar://open-files", null]]);
    assert.deepEqual(await app.invoke("take_pending_open_paths", {}), { ok: true, value: [] });
  });
});

describe("the window's title and closing it", () => {
  let desktop;
  let app;
  let id;
  let folder;
  let dataDir;
  const title = () =>
    /_NET_WM_NAME\(UTF8_STRING\) = "(.*)"/.exec(desktop.run("xprop", ["-id", id, "_NET_WM_NAME"]))?.[1];
  before(async () => {
    desktop = await startDesktop();
    folder = fixtureTree({ "design-note.md": "# Design note\n", "later.md": "# Later\n" }, "close");
    app = await launchOn(desktop, { paths: [folder], settings: "{}" });
    dataDir = app.dataDir;
    id = await mainWindow(desktop);
  });
  after(async () => {
    await app?.quit();
    desktop?.stop();
    removeFolders(folder);
  });

  const openFromTree = async (name) => {
    await app.waitFor(
      `return [...document.querySelectorAll(".tree-file")].some((b) => b.textContent.includes("${name}"))`,
    );
    await app.driver.executeScript(
      `[...document.querySelectorAll(".tree-file")].find((b) => b.textContent.includes("${name}")).click()`,
    );
  };

  // The session is written half a second after a change; the close comes
  // sooner, so only the save on closing can have stored the last file.
  it("names the main pane's file, then quits on the close button with the session saved", async () => {
    assert.equal(title(), "Lumvar");
    await openFromTree("design-note.md");
    await until(() => title() === "design-note.md — Lumvar", "the file's title");
    await openFromTree("later.md");
    await until(() => title() === "later.md — Lumvar", "the next file's title");
    await press(desktop, id, "alt+F4");
    await until(() => !desktop.run("xdotool", ["search", "--name", "Lumvar$"]).trim(), "the window to go");
    const session = JSON.parse(readFileSync(join(dataDir, "session.json"), "utf8"));
    assert.equal(session.previewFile ?? session.currentFile, join(folder, "later.md"));
    assert.deepEqual(session.roots, [folder]);
  });
});
