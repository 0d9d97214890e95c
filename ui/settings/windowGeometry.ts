import { shellOps } from "../bridge/commands";
import { subscribeHostEvent } from "../bridge/events";
import type { WindowGeometry } from "./settingsRecord";

// The window is remembered in its last normal placement: captures wait for
// 500 ms without a move or resize, and a maximised or full-screen window is
// never stored, so un-maximising at the next launch returns to the real size.

export const GEOMETRY_DELAY_MS = 500;
export const GEOMETRY_SAVE_FAILED = "[lumvar] window geometry save failed:";
export const WINDOW_CHANGED_EVENT = "shell:window-changed";

/** What the shell reports, in physical pixels. */
export interface WindowState extends WindowGeometry {
  readonly maximized: boolean;
  readonly fullscreen: boolean;
  readonly scaleFactor: number;
}

export interface GeometryDeps {
  isStartupDone(): boolean;
  /** Stores the geometry and writes the settings; the promise rejects with the write's error. */
  save(geometry: WindowGeometry): Promise<unknown>;
}

/** The geometry to store, or null while the window is not in its normal state. */
export function normalGeometry(state: unknown): WindowGeometry | null {
  if (typeof state !== "object" || state === null) return null;
  const s = state as Partial<WindowState>;
  if (s.maximized !== false || s.fullscreen !== false) return null;
  const { x, y, width, height } = s;
  const numbers = [x, y, width, height];
  if (!numbers.every((n) => typeof n === "number" && Number.isFinite(n))) return null;
  return { x: x as number, y: y as number, width: width as number, height: height as number };
}

export async function captureWindowGeometry(deps: GeometryDeps): Promise<void> {
  try {
    const geometry = normalGeometry(await shellOps.windowGeometry());
    if (geometry) await deps.save(geometry);
  } catch (error) {
    console.warn(GEOMETRY_SAVE_FAILED, error);
  }
}

/** Follows the window's moves and resizes until the returned disposer runs. */
export function trackWindowGeometry(deps: GeometryDeps): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const unsubscribe = subscribeHostEvent(WINDOW_CHANGED_EVENT, () => {
    if (!deps.isStartupDone()) return;
    clearTimeout(timer);
    timer = setTimeout(() => void captureWindowGeometry(deps), GEOMETRY_DELAY_MS);
  });
  return () => {
    clearTimeout(timer);
    unsubscribe();
  };
}
