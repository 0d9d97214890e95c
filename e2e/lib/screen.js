// What a person does at the X server: keys to the real window, the mouse's
// side buttons, and dragging files in from another program. Works on the
// plain Xvfb display the test command starts (no window manager), where a
// window sits where it asked to be and focus is given with XSetInputFocus.
import { execFileSync, spawn } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The fixed pauses in the gestures below pace X input as a hand does: events
// sent back to back can merge (two clicks into a double click, a motion into
// the press) or outrun the focus and the pointer the window has just been given.

/** Runs an X tool; its output, or "" when it fails (a window that is gone, say). */
export function x11(tool, args) {
  try {
    return execFileSync(tool, args, { encoding: "utf8", stdio: "pipe" });
  } catch {
    return "";
  }
}

export async function until(check, what, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

/** The id of the app's visible top-level window. */
export function lumvarWindow() {
  return until(
    () => x11("xdotool", ["search", "--onlyvisible", "--name", "Lumvar$"]).split("\n")[0],
    "the window",
  );
}

export function windowInfo(id) {
  const text = x11("xwininfo", ["-id", id]);
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(text)?.[1]);
  return {
    mapped: text.includes("IsViewable"),
    x: number("Absolute upper-left X"),
    y: number("Absolute upper-left Y"),
    width: number("Width"),
    height: number("Height"),
  };
}

/** Presses each key chord on the focused window in turn, as xdotool names them ("ctrl+w"). */
export async function pressKeys(id, ...keys) {
  for (const key of keys) {
    x11("xdotool", ["windowfocus", "--sync", id]);
    x11("xdotool", ["key", "--clearmodifiers", key]);
    await sleep(150);
  }
}

/** Where the page's (0, 0) is on the screen: the web view sits under the menu bar. */
export async function pageOrigin(app, id) {
  const info = windowInfo(id);
  const innerHeight = await app.driver.executeScript("return window.innerHeight");
  return { x: info.x, y: info.y + info.height - innerHeight };
}

/**
 * The screen point at the middle of an element (a WebElement, or the first
 * match of a CSS selector), scrolled into view first as a person would.
 */
export async function screenPointOf(app, element) {
  const origin = await pageOrigin(app, await lumvarWindow());
  const rect = await app.driver.executeScript(
    `const el = typeof arguments[0] === "string" ? document.querySelector(arguments[0]) : arguments[0];
     el.scrollIntoView({ block: "nearest" });
     const r = el.getBoundingClientRect();
     return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
    element,
  );
  return { x: Math.round(origin.x + rect.x), y: Math.round(origin.y + rect.y) };
}

/** Clicks an X mouse button (2 middle, 8 back, 9 forward) at a point of the screen. */
export async function clickButton(button, at) {
  x11("xdotool", ["mousemove", String(at.x), String(at.y)]);
  await sleep(50);
  x11("xdotool", ["click", String(button)]);
  await sleep(150);
}

/** A left double click at a point of the screen, as quick as a person's. */
export async function doubleClick(at) {
  x11("xdotool", ["mousemove", String(at.x), String(at.y)]);
  await sleep(50);
  x11("xdotool", ["click", "--repeat", "2", "--delay", "80", "1"]);
  await sleep(150);
}

/** Presses the left button at one screen point, carries it to another and lets go. */
export async function mouseDrag(from, to) {
  await moveInSteps(from, from, 1);
  x11("xdotool", ["mousedown", "1"]);
  await moveInSteps(from, to);
  x11("xdotool", ["mouseup", "1"]);
  await sleep(150);
}

/**
 * Starts dragging the given paths out of a small GTK window (a real drag
 * source offering text/uri-list) placed at `from` on the screen. The returned
 * drag moves the pointer with `moveTo(point)` and ends with `drop()` there or
 * with `cancel()`, which lets go over the source itself.
 */
export async function startFileDrag(paths, from = { x: 1250, y: 900 }) {
  const helper = spawn(
    "/usr/bin/python3",
    [join(here, "drag_source.py"), String(from.x), String(from.y), ...paths],
    {
      stdio: ["pipe", "pipe", "inherit"],
    },
  );
  let output = "";
  helper.stdout.on("data", (chunk) => (output += chunk));
  try {
    const ready = await until(() => /ready (\d+) (\d+) (\d+) (\d+)/.exec(output), "the drag source", 15000);
    const [sx, sy, width, height] = ready.slice(1).map(Number);
    const start = { x: sx + Math.floor(width / 2), y: sy + Math.floor(height / 2) };
    await moveInSteps(start, start);
    x11("xdotool", ["mousedown", "1"]);
    // Past GTK's drag threshold, so the drag begins before the pointer leaves.
    await moveInSteps(start, { x: start.x - 40, y: start.y - 20 });
    let at = { x: start.x - 40, y: start.y - 20 };
    const finish = async () => {
      x11("xdotool", ["mouseup", "1"]);
      await sleep(200);
      helper.stdin.end();
    };
    return {
      async moveTo(point) {
        await moveInSteps(at, point);
        at = point;
        // A last small move, so the target hears a motion at the resting point.
        await moveInSteps(at, { x: point.x + 1, y: point.y });
        at = { x: point.x + 1, y: point.y };
      },
      drop: finish,
      async cancel() {
        await moveInSteps(at, start);
        await finish();
      },
      /** True once the target has asked the source for the paths. */
      sent: () => output.includes("sent"),
    };
  } catch (error) {
    helper.kill();
    throw error;
  }
}

async function moveInSteps(from, to, steps = 6) {
  for (let i = 1; i <= steps; i++) {
    const x = Math.round(from.x + ((to.x - from.x) * i) / steps);
    const y = Math.round(from.y + ((to.y - from.y) * i) / steps);
    x11("xdotool", ["mousemove", String(x), String(y)]);
    await sleep(30);
  }
  await sleep(150);
}
