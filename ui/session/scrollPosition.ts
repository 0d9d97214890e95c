import { defaultScrollPosition, type ScrollPosition } from "../app/scrollPosition";

// Stored reading positions come back from a file anyone may have edited, so
// every field is checked on its own and a bad one falls back to its default.

const finiteOr = (value: unknown, fallback: number): number =>
  typeof value === "number" && Number.isFinite(value) ? value : fallback;

const clampRatio = (value: unknown): number => Math.min(Math.max(finiteOr(value, 0), 0), 1);

const lineOrNull = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) && value >= 0 ? Math.floor(value) : null;

const nonNegative = (value: unknown): number => Math.max(finiteOr(value, 0), 0);

/** A stored position record, or null when the value is no record at all. */
export function parseScrollPosition(value: unknown): ScrollPosition | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const stored = value as Record<string, unknown>;
  return {
    ratio: clampRatio(stored.ratio),
    line: lineOrNull(stored.line),
    endLine: lineOrNull(stored.endLine),
    offset: nonNegative(stored.offset),
    blockH: nonNegative(stored.blockH),
    atTop: stored.atTop === true,
    atTail: stored.atTail === true,
  };
}

/** The default position at a bare ratio; at the top when the ratio is 0. */
export function scrollPositionFromRatio(value: unknown): ScrollPosition {
  const ratio = clampRatio(value);
  return { ...defaultScrollPosition(), ratio, atTop: ratio === 0 };
}
