import { host } from "../bridge/commands";

// The restore's first need is the stored settings and session. The entry
// module asks for them before React's first render, so the host reads both
// files while the window renders and paints, and the restore, which starts
// once the window is on screen, finds the answers waiting.

/** A stored file's read, settled: the host's answer, or the value it rejected with. */
export type StoredRead =
  { readonly ok: true; readonly value: unknown } | { readonly ok: false; readonly error: unknown };

export interface StartupReads {
  readonly settings: Promise<StoredRead>;
  readonly session: Promise<StoredRead>;
}

// Settled at once, so a read that fails before the restore looks at it is
// never an unhandled rejection.
const settle = (read: () => Promise<unknown>): Promise<StoredRead> =>
  read().then(
    (value) => ({ ok: true, value }),
    (error: unknown) => ({ ok: false, error }),
  );

const readBoth = (): StartupReads => ({
  settings: settle(host.loadSettings),
  session: settle(host.loadSession),
});

let early: StartupReads | null = null;

/** Starts both reads now; the next `takeStartupReads` hands them over. */
export function startStartupReads(): void {
  early ??= readBoth();
}

/**
 * The reads started early, handed out once, so a later restore (another
 * window's store, a test's) reads the files as they are then.
 */
export function takeStartupReads(): StartupReads {
  const reads = early ?? readBoth();
  early = null;
  return reads;
}
