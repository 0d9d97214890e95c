// The arithmetic of the diagram lightbox: scales, Fit, the natural size of a
// diagram and the scroll offsets that keep the reader's point in view. Kept
// apart from the component so it can be checked without a layout engine.

export const MIN_SCALE = 0.25;
export const MAX_SCALE = 8;
export const ZOOM_STEP = 1.25;
/** Room left around a fitted diagram: the stage's 24px padding on each side. */
export const FIT_MARGIN = 48;
/** What a diagram measures when it has no usable view box and lays out at nothing. */
export const FALLBACK_WIDTH = 300;
export const FALLBACK_HEIGHT = 150;
/** How strongly a Ctrl+wheel or pinch step scales: scale × e^(−k × delta y). */
export const WHEEL_SENSITIVITY = 0.01;

export interface Size {
  readonly width: number;
  readonly height: number;
}

export interface ScrollOffset {
  readonly left: number;
  readonly top: number;
}

export function clampScale(scale: number): number {
  return Math.min(MAX_SCALE, Math.max(MIN_SCALE, scale));
}

export function zoomedIn(scale: number): number {
  return clampScale(scale * ZOOM_STEP);
}

export function zoomedOut(scale: number): number {
  return clampScale(scale / ZOOM_STEP);
}

/** The scale after a wheel step with Ctrl held; scrolling up (negative delta) enlarges. */
export function wheelScale(scale: number, deltaY: number): number {
  return clampScale(scale * Math.exp(-WHEEL_SENSITIVITY * deltaY));
}

/** The scale at which the whole diagram shows in the viewport, margins included. */
export function fitScale(viewport: Size, natural: Size): number {
  return clampScale(
    Math.min((viewport.width - FIT_MARGIN) / natural.width, (viewport.height - FIT_MARGIN) / natural.height),
  );
}

/** The toolbar's label: a whole percentage. */
export function scaleLabel(scale: number): string {
  return `${Math.round(scale * 100)}%`;
}

/**
 * A diagram's size at scale 1: its view box when that has a positive width
 * and height, else what it measured, with a fallback for each side that
 * measured nothing.
 */
export function naturalSize(viewBox: Size | null, measured: Size): Size {
  if (viewBox && viewBox.width > 0 && viewBox.height > 0) return viewBox;
  return {
    width: measured.width > 0 ? measured.width : FALLBACK_WIDTH,
    height: measured.height > 0 ? measured.height : FALLBACK_HEIGHT,
  };
}

/**
 * Where to scroll after a change of scale so that the point of the diagram
 * at the viewport's centre stays there.
 */
export function scrollKeepingCentre(
  scroll: ScrollOffset,
  viewport: Size,
  oldScale: number,
  newScale: number,
): ScrollOffset {
  const x = (scroll.left + viewport.width / 2) / oldScale;
  const y = (scroll.top + viewport.height / 2) / oldScale;
  return { left: x * newScale - viewport.width / 2, top: y * newScale - viewport.height / 2 };
}

/** Where a freshly opened diagram is scrolled to: the top, centred sideways when wider than the window. */
export function openingScroll(natural: Size, viewport: Size): ScrollOffset {
  return { left: Math.max(0, (natural.width - viewport.width) / 2), top: 0 };
}
