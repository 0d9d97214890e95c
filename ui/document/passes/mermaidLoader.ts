// The diagram library is large and most documents never need it, so it is a
// chunk of its own, imported on the first document that holds a diagram.

/** The part of Mermaid the view uses. */
export interface MermaidLibrary {
  initialize(config: MermaidConfig): void;
  /** Draws one diagram; the id must be unique in the page. Rejects when the source does not parse or draw. */
  render(id: string, source: string): Promise<{ readonly svg: string }>;
}

export interface MermaidConfig {
  readonly startOnLoad: false;
  readonly securityLevel: "strict";
  readonly theme: "default" | "dark";
}

export type MermaidLoad = () => Promise<MermaidLibrary>;

let library: Promise<MermaidLibrary> | null = null;

/**
 * Gives the library, starting its load on the first call. Every later call
 * shares that one load; a failed load stays failed for the rest of the run,
 * so every later document reports the same error instead of retrying.
 */
export function loadMermaid(): Promise<MermaidLibrary> {
  if (library) return library;
  // User-timing marks say when, and whether, the chunk was fetched: the page
  // sees no resource timing for files of its own scheme.
  performance.mark(LOAD_MARK);
  library = import("mermaid").then((module) => {
    performance.mark(LOADED_MARK);
    return module.default as MermaidLibrary;
  });
  return library;
}

export const LOAD_MARK = "lumvar:mermaid-load";
export const LOADED_MARK = "lumvar:mermaid-loaded";

export const DARK_SCHEME = "(prefers-color-scheme: dark)";

/** The page's colour scheme at this moment. */
export function pageIsDark(win: Window = window): boolean {
  return typeof win.matchMedia === "function" && win.matchMedia(DARK_SCHEME).matches;
}
