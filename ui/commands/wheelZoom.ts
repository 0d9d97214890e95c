import { commandById, COMMANDS, runCommand, type Command, type CommandContext } from "./commandTable";

// Ctrl+wheel over a document steps the font scale as Ctrl+= and Ctrl+- do.
// A mouse notch arrives as one large delta, a touchpad as a stream of small
// ones: deltas are summed and each full step's worth zooms once, so a flick
// on a touchpad does not race through every scale.

/** Pixels of wheel travel per zoom step; about one notch of a mouse wheel. */
export const WHEEL_STEP_PX = 50;
const LINE_PX = 16;
const PAGE_PX = 400;

/** A wheel delta in pixels, whatever unit the event used. */
export function wheelPixels(deltaY: number, deltaMode: number): number {
  if (deltaMode === 1) return deltaY * LINE_PX;
  if (deltaMode === 2) return deltaY * PAGE_PX;
  return deltaY;
}

/** Whole steps in the summed travel (negative: zoom in) and the travel left over. */
export function wheelSteps(travel: number): { readonly steps: number; readonly rest: number } {
  const steps = Math.trunc(travel / WHEEL_STEP_PX);
  return { steps, rest: travel - steps * WHEEL_STEP_PX };
}

/** Zooms on Ctrl+wheel over a shown document until the returned disposer runs. */
export function installWheelZoom(
  win: Window,
  context: CommandContext,
  table: readonly Command[] = COMMANDS,
): () => void {
  let travel = 0;
  let lastAt = 0;
  const onWheel = (event: WheelEvent) => {
    if (!event.ctrlKey || event.defaultPrevented) return;
    const target = event.target instanceof Element ? event.target : null;
    if (!target?.closest(".markdown-scroller")) return;
    // Otherwise the view would scroll, or the engine zoom the page itself.
    event.preventDefault();
    // A pause ends a gesture; the next one starts from nothing.
    if (event.timeStamp - lastAt > 400) travel = 0;
    lastAt = event.timeStamp;
    const { steps, rest } = wheelSteps(travel + wheelPixels(event.deltaY, event.deltaMode));
    travel = rest;
    const command = commandById(steps < 0 ? "zoom-in" : "zoom-out", table);
    if (!command) return;
    for (let i = 0; i < Math.min(Math.abs(steps), 4); i += 1) void runCommand(command, context);
  };
  win.addEventListener("wheel", onWheel, { passive: false });
  return () => win.removeEventListener("wheel", onWheel);
}
