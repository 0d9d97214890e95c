import { useSyncExternalStore } from "react";

export type StateChange<T> = Partial<T> | ((state: T) => Partial<T>);

/**
 * A small observable state holder. `state` is always the latest copy, so
 * handlers registered once and continuations of host calls read it directly
 * instead of values captured when they were created.
 */
export interface Store<T> {
  readonly state: T;
  /** Merges a patch; an empty patch changes nothing and notifies no one. */
  readonly update: (change: StateChange<T>) => void;
  readonly subscribe: (listener: () => void) => () => void;
}

export function createStore<T extends object>(
  initial: T,
  settle: (before: T, after: T) => T = (_, a) => a,
): Store<T> {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    get state() {
      return state;
    },
    update(change) {
      const patch = typeof change === "function" ? change(state) : change;
      if (Object.keys(patch).length === 0) return;
      state = settle(state, { ...state, ...patch });
      for (const listener of listeners) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}

export function useStore<T>(store: Store<T>): T {
  return useSyncExternalStore(store.subscribe, () => store.state);
}
