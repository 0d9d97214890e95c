import { listen } from "./bridge";

/**
 * Subscribes to a host event and gives back a plain disposer. Subscribing is
 * asynchronous; disposing before it completes still removes the handler once
 * it is in place, so an unmounted component never hears a late event.
 */
export function subscribeHostEvent<T>(event: string, handler: (payload: T) => void): () => void {
  let disposed = false;
  let unlisten: (() => void) | null = null;
  listen<T>(event, (payload) => {
    if (!disposed) handler(payload);
  }).then(
    (off) => {
      if (disposed) off();
      else unlisten = off;
    },
    (error: unknown) => console.warn(`[lumvar] listen ${event} failed:`, error),
  );
  return () => {
    disposed = true;
    unlisten?.();
    unlisten = null;
  };
}
