import type { MouseEvent as ReactMouseEvent } from "react";

export interface Point {
  readonly x: number;
  readonly y: number;
}

export const pointOf = (event: ReactMouseEvent | MouseEvent): Point => ({
  x: event.clientX,
  y: event.clientY,
});

// The element the middle button went down on; a click needs the release there too.
let middlePressedOn: EventTarget | null = null;

/**
 * Handlers for a middle-button click: press and release on the same element.
 * The press's default is prevented so the web view starts no autoscroll or paste.
 */
export function middleClick(action: () => void) {
  return {
    onMouseDown: (event: ReactMouseEvent) => {
      if (event.button !== 1) return;
      middlePressedOn = event.currentTarget;
      event.preventDefault();
    },
    onMouseUp: (event: ReactMouseEvent) => {
      if (event.button !== 1 || middlePressedOn !== event.currentTarget) return;
      middlePressedOn = null;
      event.preventDefault();
      action();
    },
  };
}

/** A context-menu handler that replaces the web view's own menu. */
export function contextMenu(open: (at: Point) => void) {
  return (event: ReactMouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    open(pointOf(event));
  };
}
