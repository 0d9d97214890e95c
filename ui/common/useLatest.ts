import { useLayoutEffect, useRef } from "react";

/**
 * A ref that always holds the latest value given at render, for handlers
 * registered once that must not act on values captured when they were made.
 */
export function useLatest<T>(value: T): { readonly current: T } {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}
