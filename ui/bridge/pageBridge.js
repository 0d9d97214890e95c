// @ts-check
// The host injects this script into the page before any other script runs
// (it is packed into the executable at build time). It defines window.lumvar:
// invoke() settles exactly once, since the host always replies and a reply
// that is not an envelope rejects. It is a plain script, not a module, and
// reaches nothing outside itself but the page's globals.

/**
 * @typedef {{ postMessage(message: { command: string, args: unknown }): Promise<unknown> }} MessageHandler
 * @typedef {(payload: unknown) => void} EventHandler
 * @typedef {{ member: unknown, url: unknown }} Beside
 * @typedef {{ ok: true, value: Record<string, unknown>, beside?: Beside } | { ok: false, error: unknown }} Envelope
 * @typedef {{
 *   lumvar?: unknown,
 *   webkit?: { messageHandlers?: { lumvar?: MessageHandler } },
 * }} BridgeWindow
 */

(() => {
  const page = /** @type {BridgeWindow} */ (/** @type {unknown} */ (window));
  if (page.lumvar) return;
  const handler = page.webkit && page.webkit.messageHandlers && page.webkit.messageHandlers.lumvar;
  /** @type {Map<string, Map<number, EventHandler>>} */
  const listeners = new Map();
  let nextId = 1;
  /** @type {(command: unknown, args: unknown) => Promise<unknown>} */
  const invoke = (command, args) => {
    if (!handler) return Promise.reject("The host bridge is not available");
    const message = { command: String(command), args: args === undefined || args === null ? {} : args };
    return handler.postMessage(message).then((text) => {
      // The envelope travels as JSON text so member order survives the trip.
      const envelope =
        typeof text === "string" ? /** @type {Envelope} */ (/** @type {unknown} */ (JSON.parse(text))) : null;
      if (envelope && envelope.ok === true)
        return envelope.beside ? withTextBeside(envelope.value, envelope.beside) : envelope.value;
      if (envelope && envelope.ok === false) throw envelope.error;
      throw "The host sent no answer";
    });
  };
  // A text of megabytes comes beside the envelope, fetched once from the
  // host: as a script value it would be copied and converted in one piece on
  // the main threads of both processes. Chunks arrive as large as the page
  // was busy for, so they are decoded in slices with a turn of the event loop
  // between, in which input is answered; the slices join as a rope, which is
  // made flat once, at the end.
  const textSlice = 512 * 1024;
  const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));
  /** @type {(value: Record<string, unknown>, beside: Beside) => Promise<Record<string, unknown>>} */
  const withTextBeside = async (value, beside) => {
    const lost = "The host could not hand over the text it read";
    let text = "";
    try {
      const response = await fetch(String(beside.url), { cache: "no-store" });
      if (!response.ok || !response.body) throw lost;
      const reader = response.body.getReader();
      const decoder = new TextDecoder();
      for (let sliced = false; ;) {
        const { done, value: bytes } = await reader.read();
        if (done) break;
        for (let at = 0; at < bytes.length; at += textSlice) {
          if (sliced) await nextTurn();
          sliced = true;
          text += decoder.decode(bytes.subarray(at, at + textSlice), { stream: true });
        }
      }
      text += decoder.decode();
      // Made flat in a turn of its own, not in whatever first reads it, and
      // before the turn in which the caller goes on to lay it out.
      await nextTurn();
      text.charCodeAt(0);
      await nextTurn();
    } catch {
      throw lost;
    }
    value[String(beside.member)] = text;
    return value;
  };
  /** @type {(event: unknown, handler: EventHandler) => Promise<() => void>} */
  const listen = (event, handler) => {
    const name = String(event);
    const id = nextId++;
    if (!listeners.has(name)) listeners.set(name, new Map());
    listeners.get(name)?.set(id, handler);
    return Promise.resolve(() => {
      const forEvent = listeners.get(name);
      if (forEvent) forEvent.delete(id);
    });
  };
  /** @type {(event: string, payload: unknown) => void} */
  const deliver = (event, payload) => {
    const forEvent = listeners.get(event);
    if (!forEvent) return;
    for (const fn of Array.from(forEvent.values())) {
      try {
        fn(payload);
      } catch (error) {
        console.error("[lumvar] event handler failed:", error);
      }
    }
  };
  Object.defineProperty(window, "lumvar", {
    value: Object.freeze({ invoke, listen }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
  Object.defineProperty(window, "__lumvarDeliver", {
    value: deliver,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
