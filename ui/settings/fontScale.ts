// The body font scale moves along a fixed ladder, so zooming in and out
// always lands on the same few sizes and a stored odd value is pulled onto it.

export const FONT_SCALES: readonly number[] = [0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2];

export const FONT_SCALE_VARIABLE = "--lumvar-body-font-scale";

/** The step nearest to a finite number (the lower one on a tie); 1 for anything else. */
export function snapFontScale(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return 1;
  let best = FONT_SCALES[0] ?? 1;
  for (const step of FONT_SCALES) {
    if (Math.abs(step - value) < Math.abs(best - value)) best = step;
  }
  return best;
}

/** Moves `steps` places along the ladder from the snapped value, stopping at either end. */
export function stepFontScale(value: unknown, steps: number): number {
  const at = FONT_SCALES.indexOf(snapFontScale(value));
  const move = Number.isFinite(steps) ? Math.trunc(steps) : 0;
  const to = Math.min(Math.max(at + move, 0), FONT_SCALES.length - 1);
  return FONT_SCALES[to] ?? 1;
}

/** Sets the style variable the document body's font size is computed from. */
export function applyFontScale(value: unknown, root: HTMLElement = document.documentElement): void {
  root.style.setProperty(FONT_SCALE_VARIABLE, String(snapFontScale(value)));
}
