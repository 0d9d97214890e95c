// Loaded through a dynamic import so the build always emits at least one lazy
// chunk and the page proves it can load one under its security policy.
export function lazyProbe(): boolean {
  return true;
}
