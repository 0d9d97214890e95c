import type { MarkdownIt, StateCore } from "markdown-it";

/** A link definition as the engine keeps it. */
interface LinkReference {
  href: string;
  title: string;
}

/** The render environment: line numbers count lines of the whole file, front matter included. */
export type RenderEnv = {
  sourceLineOffset?: number;
  /** The link definitions, filled by the engine; seeded when a part of a document is parsed alone. */
  references?: Record<string, LinkReference>;
  /** The heading ids given so far, kept by the anchor plug-in; seeded likewise. */
  markdownItAnchor?: { slugs: Record<string, boolean> };
};

export const SOURCE_LINE = "data-source-line";
export const SOURCE_LINE_END = "data-source-line-end";

/**
 * Stamps every block token that has a source map with the 0-based lines it
 * came from (the end exclusive). Scroll memory and copy-as-Markdown map the
 * DOM back to the file through these. Added last, so it sees the heading ids
 * and task-list classes the other rules set.
 */
export function addSourceLines(md: MarkdownIt): void {
  md.core.ruler.push("lumvar_source_lines", (state: StateCore) => {
    const env = state.env as RenderEnv | undefined;
    const offset = env?.sourceLineOffset ?? 0;
    for (const token of state.tokens) {
      if (!token.map || token.nesting < 0 || token.type === "inline") continue;
      token.attrSet(SOURCE_LINE, String(token.map[0] + offset));
      token.attrSet(SOURCE_LINE_END, String(token.map[1] + offset));
    }
  });
}

/** A source-line attribute as a number, or null when it is absent or not a whole number. */
export function readSourceLine(element: Element, attribute: string): number | null {
  const value = element.getAttribute(attribute);
  if (value === null || !/^\d+$/.test(value)) return null;
  return Number(value);
}
