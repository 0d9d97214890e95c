import type { LumvarGlobal, Unlisten } from "./protocol";

// Everything in the UI reaches the host through this module, so unit tests can
// swap the transport for a fake with setBridge().

let current: LumvarGlobal | null = null;

function transport(): LumvarGlobal {
  if (current) return current;
  if (typeof window !== "undefined" && window.lumvar) return window.lumvar;
  throw new Error("The host bridge is not available");
}

/** Replaces the transport; tests pass a fake, null restores window.lumvar. */
export function setBridge(bridge: LumvarGlobal | null): void {
  current = bridge;
}

export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return transport().invoke(command, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error instanceof Error ? error.message : String(error));
  }
}

export function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<Unlisten> {
  try {
    return transport().listen(event, handler as (payload: unknown) => void);
  } catch (error) {
    return Promise.reject(error instanceof Error ? error.message : String(error));
  }
}

/** Shell operations: the window's own facilities, kept apart from the host commands. */
export const shell = {
  appVersion: () => invoke<string>("shell:app.version"),
};
