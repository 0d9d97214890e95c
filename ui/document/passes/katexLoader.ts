// KaTeX is sizeable and most documents hold no formula, so it is a chunk of
// its own, imported on the first document that holds math.

/** The part of KaTeX the math pass uses. */
export interface KatexLibrary {
  /** KaTeX's markup for one formula; throws when the formula does not parse. */
  renderToString(tex: string, options: KatexOptions): string;
}

export interface KatexOptions {
  readonly displayMode: boolean;
  readonly throwOnError: true;
  readonly output: "htmlAndMathml";
  readonly trust: false;
  readonly strict: "ignore";
  readonly maxSize: number;
  readonly maxExpand: number;
}

export type KatexLoad = () => Promise<KatexLibrary>;

let library: Promise<KatexLibrary> | null = null;
let ready: KatexLibrary | null = null;

/**
 * Gives the library, starting its load on the first call. Every later call
 * shares that one load; a failed load stays failed for the rest of the run.
 */
export function loadKatex(): Promise<KatexLibrary> {
  if (library) return library;
  // User-timing marks say when, and whether, the chunk was fetched: the page
  // sees no resource timing for files of its own scheme.
  performance.mark(KATEX_LOAD_MARK);
  library = import("./katexChunk").then((module) => {
    performance.mark(KATEX_LOADED_MARK);
    ready = module.default;
    return ready;
  });
  return library;
}

/** The library if it has finished loading, so a render can typeset at once instead of after paint. */
export function loadedKatex(): KatexLibrary | null {
  return ready;
}

export const KATEX_LOAD_MARK = "lumvar:katex-load";
export const KATEX_LOADED_MARK = "lumvar:katex-loaded";
