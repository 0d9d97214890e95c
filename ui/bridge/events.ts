import { listen } from "./bridge";
import type { HostEvent, HostEventName, HostEvents, ShellDragEvent } from "./protocol";

/** A drag event as the shell sent it, or null when the payload is not one. */
function decodeDrag(payload: unknown): ShellDragEvent | null {
  if (typeof payload !== "object" || payload === null) return null;
  const { type, x, y, paths } = payload as Record<string, unknown>;
  if (type === "leave") return { type };
  if (typeof x !== "number" || typeof y !== "number") return null;
  if (type === "enter" || type === "over") return { type, x, y };
  if (type !== "drop" || !Array.isArray(paths)) return null;
  return { type, x, y, paths: paths.filter((p): p is string => typeof p === "string") };
}

function decodeButton(payload: unknown): HostEvents["shell:mouse-button"] | null {
  const button =
    typeof payload === "object" && payload !== null ? (payload as { button?: unknown }).button : null;
  return typeof button === "number" ? { button } : null;
}

/**
 * A host event as the page works with it, or null when its payload is not
 * what the host sends: such an event is dropped before any handler sees it.
 */
export function decodeEvent(name: HostEventName, payload: unknown): HostEvent | null {
  switch (name) {
    case "lumvar://file-changed":
    case "lumvar://dir-changed":
    case "lumvar://menu":
      return typeof payload === "string" ? { name, payload } : null;
    case "lumvar://watch-error":
      // Whatever went wrong is worth showing, even in an unexpected shape.
      return { name, payload: typeof payload === "string" ? payload : String(payload) };
    case "lumvar://always-on-top":
      return typeof payload === "boolean" ? { name, payload } : null;
    case "lumvar://open-files":
    case "shell:window-changed":
    case "shell:close-requested":
      // A signal only; the page asks for what it needs.
      return { name, payload: null };
    case "shell:mouse-button": {
      const button = decodeButton(payload);
      return button && { name, payload: button };
    }
    case "shell:drag": {
      const drag = decodeDrag(payload);
      return drag && { name, payload: drag };
    }
    default: {
      const never: never = name;
      return never;
    }
  }
}

/**
 * Subscribes to a host event and gives back a plain disposer. The handler
 * receives only decoded payloads. Subscribing is asynchronous; disposing
 * before it completes still removes the handler once it is in place, so an
 * unmounted component never hears a late event.
 */
export function subscribeHostEvent<K extends HostEventName>(
  name: K,
  handler: (payload: HostEvents[K]) => void,
): () => void {
  let disposed = false;
  let unlisten: (() => void) | null = null;
  listen(name, (raw) => {
    if (disposed) return;
    const event = decodeEvent(name, raw);
    // The decoder keeps the name, so the payload is this event's.
    if (event) handler(event.payload as HostEvents[K]);
  }).then(
    (off) => {
      if (disposed) off();
      else unlisten = off;
    },
    (error: unknown) => console.warn(`[lumvar] listen ${name} failed:`, error),
  );
  return () => {
    disposed = true;
    unlisten?.();
    unlisten = null;
  };
}
