/** Space kept between a menu and the window's edges. */
export const MENU_MARGIN = 4;

/**
 * Moves a menu so it stays inside the window. A menu larger than the window
 * keeps its top-left corner visible.
 */
export function clampMenuPosition(
  at: { x: number; y: number },
  menu: { width: number; height: number },
  window: { width: number; height: number },
): { x: number; y: number } {
  const clamp = (value: number, size: number, room: number) =>
    Math.max(MENU_MARGIN, Math.min(value, room - size - MENU_MARGIN));
  return { x: clamp(at.x, menu.width, window.width), y: clamp(at.y, menu.height, window.height) };
}
