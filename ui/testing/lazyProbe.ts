// A module chunk of its own that the app never loads: the end-to-end tests
// import it in the real window to prove the page loads module chunks from
// its own scheme under its security policy, as the diagram library is loaded.
export function lazyProbe(): boolean {
  return true;
}
