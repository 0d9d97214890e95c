import { useEffect, useState } from "react";

/**
 * Heavy parts (diagrams) load as separate chunks on first need; importing a
 * tiny one at start-up keeps that path exercised in every build.
 */
export function useLazyProbe(): boolean {
  const [ready, setReady] = useState(false);
  useEffect(() => {
    import("./lazyProbe").then(
      (module) => setReady(module.lazyProbe()),
      () => setReady(false),
    );
  }, []);
  return ready;
}
