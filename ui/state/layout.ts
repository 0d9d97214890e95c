// Sizes the window layout keeps within bounds.

export const DEFAULT_SIDEBAR_WIDTH = 300;
export const MIN_SIDEBAR_WIDTH = 180;
export const MAX_SIDEBAR_WIDTH = 480;
export const DEFAULT_PANE_RATIO = 0.5;
export const MIN_PANE_RATIO = 0.2;
export const MAX_PANE_RATIO = 0.8;

/** The widest the sidebar may be: 480 px, or 40 % of a narrower window. */
export function maxSidebarWidth(windowInnerWidth: number): number {
  return Math.min(MAX_SIDEBAR_WIDTH, Math.floor(windowInnerWidth * 0.4));
}

/** At least 180 px, unless the window is so narrow that the upper limit is smaller. */
export function clampSidebarWidth(width: number, windowInnerWidth: number): number {
  if (!Number.isFinite(width)) return DEFAULT_SIDEBAR_WIDTH;
  return Math.min(Math.max(width, MIN_SIDEBAR_WIDTH), maxSidebarWidth(windowInnerWidth));
}

export function clampPaneRatio(ratio: number): number {
  if (!Number.isFinite(ratio)) return DEFAULT_PANE_RATIO;
  return Math.min(Math.max(ratio, MIN_PANE_RATIO), MAX_PANE_RATIO);
}
